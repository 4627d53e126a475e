#pragma once

#include "clipboard.h"
#include "consolewindow.h"
#include "editorstate.h"
#include "exporthost.h"
#include "keycommands.h"
#include "panelhost.h"
#include "projecthost.h"
#include "statustexthandler.h"
#include "templatedocument.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>

class QAction;
class QMenu;
class QTimer;

namespace lmf::browser {
class WebBrowser;
}
namespace lmf::dialogs {
class DialogService;
}

namespace lmf::editor {

class Autosave;
class EditorComforts;
class ConsoleWindow;
class EditCommands;
class ExportCommand;
class ProjectFiles;
class PropertyPanels;
class UndoHistory;

// The editor's main window: the browser showing the template, the menu bar,
// the editor state, and the handler of the page's status texts.
class EditorForm : public QMainWindow,
                   public StatusTextHost,
                   public PanelHost,
                   public ProjectHost,
                   public ExportHost
{
    Q_OBJECT
public:
    // `dialogs` answers every message box and dialog; tests pass a scripted
    // one. Without it the window uses real Qt dialogs.
    explicit EditorForm(const QString &programFolder, dialogs::DialogService *dialogs = nullptr,
                        QWidget *parent = nullptr);
    ~EditorForm() override;

    // Start-up: opens the project named by `commandLine`, or a new project;
    // then offers to restore the copy an editor that did not close normally
    // left in the recovery folder. A window not yet shown shows itself once
    // its page is ready.
    void startUp(const QString &commandLine);

    // Runs a command: a document error (a missing element, a page that
    // stopped answering) ends the command with a message, never the program.
    void runCommand(const std::function<void()> &command);
    template <typename F>
    std::function<void()> command(F f)
    {
        return [this, f] { runCommand(f); };
    }

    // The recovery copy of unsaved work follows the work: written once the
    // changes have rested for `kAutosaveDelayMs`, never sooner than
    // `kAutosaveDelayMs` after the previous write, and at the latest
    // `kAutosaveMaxWaitMs` after the first change not yet in a copy (a long
    // run of edits is still kept). Only between commands, never while the
    // page is loading or a mouse button is held. Removed by a save and a
    // normal close.
    static constexpr int kAutosaveDelayMs = 2000;
    static constexpr int kAutosaveMaxWaitMs = 10000;
    // Tests shorten the rest (and the least gap between two writes).
    void setAutosaveInterval(int ms);
    // True while a change waits for its copy.
    bool autosavePending() const;
    // Writes the copy now; false when there was nothing to write or it failed.
    bool autosaveNow();
    Autosave *autosave() const { return m_autosave.get(); }

    EditorState &state() { return m_state; }
    browser::WebBrowser &browser() { return *m_browser; }
    TemplateDocument &model() { return *m_model; }
    PropertyPanels &panels() { return *m_panels; }
    UndoHistory &history() { return *m_history; }
    EditCommands &editCommands() { return *m_editCommands; }
    ExportCommand &exportCommand() { return *m_export; }
    EditorComforts &comforts() { return *m_comforts; }

    // What every part of the editor asks of the main window.
    EditorState &editorState() override { return m_state; }
    browser::Document &document() override;
    dialogs::DialogService &dialogs() override { return *m_dialogs; }
    const QString &programFolder() const override { return m_programFolder; }
    void setPasteEnabled(bool enabled) override;
    void runPageSizeItem(int width) override { applyPageSizeForWidth(width); }
    void applyThumbSpecials() override;
    QWidget *dialogParent() override { return this; }
    QAction *action(const QString &objectName) const;
    // The menus of the menu bar, by what they hold (never by caption).
    enum class Menu { File, Edit, Select, View, Help };
    QMenu *menu(Menu which) const { return m_menus.value(int(which)); }
    QMenu *selectMenu() const { return m_selectMenu; }
    QMenu *buttonLibraryMenu() const { return m_buttonLibraryMenu; }
    ConsoleWindow *console() const { return m_console; }

    // View commands.
    void applyPageSize(int index);
    // Runs the page-size item whose page width is `width`; other widths change nothing.
    void applyPageSizeForWidth(int width);
    void applyGridColour(int index); // 0 grey, 1 white, 2 black
    void toggleGrid();
    void toggleBrowserGuides();
    void populateSelectMenu();
    void unpopulateSelectMenu();
    void chooseSelectEntry(QAction *entry);
    void populateButtonLibraryMenu();
    void chooseButtonLibrary(const QString &library);
    void insertNewFrame();
    void toggleConsole();
    void toggleTextPanel();
    void toggleFramePanel();
    void closeConsole();
    void showHelp();

    // StatusTextHost: what the page's status texts ask of the window.
    void printout(const QString &text) override;
    void setPanelsSubdued(bool subdued) override;
    void handleKeyCommand(int keyCode, int shift) override;
    void displayProperties() override;
    void recordAction(const QString &action, const QString &element, const QVariant &firstValue,
                      const QVariant &secondValue) override;
    void setFrameControlsLocked(bool locked) override;
    void tickSelectMenu(const QString &id) override;
    void dropNewestActions(int count) override;

    // Project commands.
    void newProject();
    void openProject();
    // A project file given by path (dropped on the window, or from Recent
    // Projects): the unsaved-changes question, then opened as "Open
    // Project..." opens the file it is given.
    void openProjectPath(const QString &path);
    void saveProject();
    void saveProjectAs();
    bool confirmThisAction();
    void quit();

    void setCaptionForProject();
    // Fits the browser to the window and the grid layer to the browser.
    void layoutBrowser();

signals:
    // A recovery copy was written.
    void autosaved();
    // A project (new, opened, restored or read again) replaced the page; the
    // selection is the page body again.
    void projectLoaded();

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildMenus();
    // The page's own menu: the frame commands of the Edit menu.
    void showPageMenu(const QPoint &position);
    void handlePageCrash();
    // Replaces the page with the recovery copy; the project keeps the path
    // the copy was made of and counts as changed.
    void restoreRecoveredCopy();
    // Reads the project as last saved (or a new one) into a fresh page.
    void reopenSavedProject();
    void offerLeftoverCopy();
    void removeRecoveryCopy(bool withImages);
    // Something the project file would keep may have changed: the recovery
    // copy is due once the changes rest.
    void noteChange();
    // Every load ends here: the selection cleared, the Select menu filled.
    void finishProjectLoad();
    // The views of the selection: the Select menu's tick, the frame-only
    // controls and both panels.
    void showSelection(const QString &id);
    // "Undo" is enabled as the history says; its caption names the entry.
    void showUndoState(bool canUndo);
    void handleAutosaveDue();
    // A page size or button library chosen from the menus.
    void choosePageSize(int index);
    QAction *addItem(QMenu *menu, const QString &caption, const QString &name,
                     const QKeySequence &shortcut = {});
    void handleStatusText(const QString &text);
    void clearEditor();
    // Reads `path` into the cleared page; false (with a message shown) when
    // reading stopped early.
    bool loadProject(const QString &path);
    bool writeProject(const QString &path);
    void openProjectFile(const QString &path);
    void runKeyCommand(KeyCommand command);
    void runPanelKeyCommand(KeyCommand command);
    void togglePanel(QWidget *panel, QAction *item);
    // Whether a checkable item was ticked before the command that runs now.
    bool tickBeforeCommand(QAction *item) const;

    QString m_programFolder;
    std::unique_ptr<dialogs::DialogService> m_ownDialogs;
    dialogs::DialogService *m_dialogs;
    EditorState m_state;
    browser::WebBrowser *m_browser;
    std::unique_ptr<TemplateDocument> m_model;
    std::unique_ptr<StatusTextHandler> m_statusHandler;
    QPointer<ConsoleWindow> m_console;
    std::unique_ptr<UndoHistory> m_history;
    Clipboard m_clipboard;
    std::unique_ptr<PropertyPanels> m_panels;
    std::unique_ptr<EditCommands> m_editCommands;
    std::unique_ptr<ProjectFiles> m_projectFiles;
    std::unique_ptr<ExportCommand> m_export;

    std::unique_ptr<Autosave> m_autosave;
    EditorComforts *m_comforts = nullptr; // a child of the window
    QTimer *m_autosaveTimer = nullptr;
    int m_autosaveDelayMs = kAutosaveDelayMs;
    QElapsedTimer m_firstUnsavedChange; // valid while a change waits for its copy
    QElapsedTimer m_lastAutosave;
    QMetaObject::Connection m_crashConnection;
    int m_commandDepth = 0;
    bool m_pageCrashed = false;
    bool m_tearingDown = false;

    QList<QMenu *> m_menus; // by Menu
    QMenu *m_editMenu = nullptr;
    QMenu *m_selectMenu = nullptr;
    QMenu *m_buttonLibraryMenu = nullptr;
    QList<QAction *> m_pageSizeItems;
    QList<QAction *> m_gridColourItems;
    QPointer<QWidget> m_keyFilterTarget;
};

} // namespace lmf::editor
