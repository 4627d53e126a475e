#pragma once

#include <QWebEngineView>

#include <functional>

namespace lmf::host {

// The browser control of a host window: shows the engine's context menu only
// for the kinds the window allows.
class HostView : public QWebEngineView
{
    Q_OBJECT
public:
    using QWebEngineView::QWebEngineView;

    // Asked with the kind of every context-menu request; none allows all.
    void setMenuFilter(std::function<bool(int kind)> allowed) { m_allowed = std::move(allowed); }

signals:
    // After each request: its kind and whether the menu was shown.
    void contextMenuDecided(int kind, bool shown);

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    std::function<bool(int)> m_allowed;
};

} // namespace lmf::host
