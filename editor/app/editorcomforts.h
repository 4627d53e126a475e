#pragma once

#include "helpwindow.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class QUrl;

namespace lmf::editor {

class EditorForm;
class ToolPanel;
class RecentProjects;
class RedoCommands;

// What users of today's layout editors expect beside the editor's own
// behaviour: redo and named undo items. Kept apart from the main window so
// that the window's own commands stay as they are.
class EditorComforts : public QObject
{
    Q_OBJECT
public:
    explicit EditorComforts(EditorForm &form);
    ~EditorComforts() override;

    RedoCommands &redoCommands() { return *m_redo; }
    // "Undo", keeping what it overwrote for "Redo".
    void undo();
    void redo();
    // A new page (new, open, a restored copy): nothing is left to redo.
    void pageReplaced();
    // After every command of the window: the Edit items name what they do,
    // and the status bar shows the selection.
    void commandEnded();

    // Zoom of the page view, 25 % to 400 %; positions stay page pixels.
    static constexpr int kMinZoomPercent = 25;
    static constexpr int kMaxZoomPercent = 400;
    int zoomPercent() const { return m_zoomPercent; }
    void setZoomPercent(int percent);
    void zoomIn();
    void zoomOut();
    // Snapping while frames are dragged with the mouse (Alt frees a drag).
    void setSnapping(bool on);
    bool snapping() const { return m_snapping; }

    // Files dropped on the window: an image on a frame becomes its background
    // image (checked and recorded as "Browse" does), a project is opened.
    // `position` is in the page view's pixels. True when something was done.
    bool dropFile(const QString &path, const QPoint &position);

    // File > Recent Projects, newest first.
    QMenu *recentMenu() const { return m_recentMenu; }
    void openRecent(const QString &path);
    // Help > About Template Developer.
    void showAbout();

    // The folders the file dialogs start in, remembered across runs.
    enum class Folder { Open, SaveAs, Export };
    // The folder last used for `which`; `fallback` when there is none or it
    // no longer exists.
    QString startFolder(Folder which, const QString &fallback) const;
    // Notes the folder of a file or folder the user chose.
    void rememberFolder(Folder which, const QString &folder);
    // `folder` when the user may write there, else the user's documents
    // folder (a program installed where only the administrator writes).
    static QString writableOrDocuments(const QString &folder);
    // "Export Template", starting in the folder exported to last. The image
    // copies show their progress in the status bar; a package written
    // without failure ends with a message naming its folder and the number
    // of files written, whose "Open Folder" opens the folder.
    void exportTemplate();

    // Opens a file or folder with the desktop's handler; false when there is
    // none or it failed. Tests answer in its place.
    using UrlOpener = std::function<bool(const QUrl &)>;
    void setUrlOpener(UrlOpener opener) { m_openUrl = std::move(opener); }
    // Help > Template Developer Help: the help pages in the desktop's
    // browser or, when that cannot open them, in a window of the editor's own.
    void showHelp();
    HelpWindow *helpWindow() const { return m_helpWindow; }

    // The places of the main window and the panels, kept across runs. The
    // main window's is taken back when the comforts are built; the panels'
    // once they are first shown (a first start places them beside the
    // window). Saved whenever the main window is hidden.
    void placePanels();
    void saveWindowPlaces();

    // A page notice: "drag ID LEFT TOP WIDTH HEIGHT" while a frame moves.
    void handleNotice(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildRedo();
    void updateHistoryItems();
    void buildView();
    void addTooltips();
    void buildRecent();
    void rebuildRecentMenu();
    void rememberProject();
    void sendPageSettings();
    void showSelection();
    void restoreMainWindowPlace();
    void placePanelsFirstTime();
    void showBox(const QString &id, int left, int top, int width, int height);
    void buildLongWorkFeedback();
    void showExportProgress(int done, int total);
    void reportExport();

    EditorForm &m_form;
    std::unique_ptr<RedoCommands> m_redo;
    QAction *m_undoItem = nullptr;
    QAction *m_redoItem = nullptr;
    QLabel *m_selectionLabel = nullptr;
    QLabel *m_zoomLabel = nullptr;
    QObject *m_wheelTarget = nullptr;
    QMenu *m_recentMenu = nullptr;
    std::unique_ptr<RecentProjects> m_recent;
    QString m_lastProjectPath;
    int m_zoomPercent = 100;
    bool m_snapping = true;
    bool m_exportFolderSet = false;
    bool m_selectionDue = false;
    QPointer<ToolPanel> m_textPanel;
    QPointer<ToolPanel> m_framePanel;
    QProgressBar *m_exportProgress = nullptr;
    UrlOpener m_openUrl;
    QPointer<HelpWindow> m_helpWindow;
};

} // namespace lmf::editor
