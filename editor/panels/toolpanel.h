#pragma once

#include <QPointer>
#include <QWidget>

#include <optional>

namespace lmf::editor {

namespace panelRules {
struct UndoKind;
}

class PanelHost;
class UndoHistory;

// What both property panels share: a modeless tool window owned by the main
// window, the `subdued` flag, and key-downs handed to the shared keyboard
// handler before the panel's controls see them.
class ToolPanel : public QWidget
{
    Q_OBJECT
public:
    ToolPanel(PanelHost &host, UndoHistory &history, QWidget *owner);

    // While set, the panel's change handlers do nothing, so filling the
    // panel is not taken for an edit.
    bool subdued() const { return m_subdued; }
    void setSubdued(bool subdued) { m_subdued = subdued; }

signals:
    // The panel was closed with its close box (the menu item unticks).
    void closed();

protected:
    // Sees the keys of every control built so far; call once they exist.
    void watchKeys();
    // Places the panel as it does each time it is loaded.
    virtual void place() = 0;
    // The available area of the screen the owner (else the panel) is on.
    std::optional<QRect> screenArea() const;
    // Moves the panel, when it must, so that all of it is on its screen.
    void keepOnScreen();
    // The selected element's id (empty before the page is loaded).
    QString selectedId() const;
    // Records `undo` for the selected element with the old values of its
    // style properties; throws browser::DocumentError as reading does.
    void record(const panelRules::UndoKind &undo);
    // Runs `edit`, reporting a document failure in the console.
    template <typename F>
    void guarded(F &&edit);
    void report(const QString &message);

    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

    PanelHost &m_host;
    UndoHistory &m_history;
    bool m_subdued = false;

private:
    bool m_placed = false;
    const QEvent *m_lastKey = nullptr;
    QPointer<QObject> m_lastKeyReceiver;
};

} // namespace lmf::editor

#include "documenterror.h"

template <typename F>
void lmf::editor::ToolPanel::guarded(F &&edit)
{
    try {
        edit();
    } catch (const browser::DocumentError &error) {
        report(error.message());
    }
}
