#pragma once

#include <QWidget>

class QUrl;
class QWebEngineView;

namespace lmf::editor {

// The help pages in a window of the editor's own, for desktops without a
// browser to show them.
class HelpWindow : public QWidget
{
    Q_OBJECT
public:
    explicit HelpWindow(QWidget *parent = nullptr);

    void showPage(const QUrl &url);
    QWebEngineView *view() const { return m_view; }

private:
    QWebEngineView *m_view = nullptr;
};

} // namespace lmf::editor
