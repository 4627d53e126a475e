// The comforts that outlive a run: the folders of the file dialogs and the
// places of the main window and the panels.
#include "editorcomforts.h"

#include "editorform.h"
#include "exportcommand.h"
#include "exportdialog.h"
#include "framepanel.h"
#include "panelplaces.h"
#include "propertypanels.h"
#include "recentprojects.h"
#include "textpanel.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>

#include <algorithm>

namespace lmf::editor {

namespace {

QString folderKey(EditorComforts::Folder which)
{
    switch (which) {
    case EditorComforts::Folder::Open:
        return QStringLiteral("folders/open");
    case EditorComforts::Folder::SaveAs:
        return QStringLiteral("folders/saveAs");
    case EditorComforts::Folder::Export:
        return QStringLiteral("folders/export");
    }
    return QString();
}

const QString kMainKey = QStringLiteral("windows/main");
const QString kMaximisedKey = QStringLiteral("windows/mainMaximised");
const QString kTextPanelKey = QStringLiteral("windows/textPanel");
const QString kFramePanelKey = QStringLiteral("windows/framePanel");

// A place is taken back only where it is still wholly on a screen: a screen
// unplugged since must not leave a window out of reach.
bool fitsOnScreen(const QRect &place)
{
    if (!place.isValid() || place.isEmpty())
        return false;
    const QList<QScreen *> screens = QGuiApplication::screens();
    return std::any_of(screens.begin(), screens.end(),
                       [&](const QScreen *screen) { return screen->availableGeometry().contains(place); });
}

QRect placeOf(const QWidget &window)
{
    return QRect(window.pos(), window.size());
}

} // namespace

QString EditorComforts::startFolder(Folder which, const QString &fallback) const
{
    const QSettings store{settingsOrganisation(), settingsApplication()};
    const QString folder = store.value(folderKey(which)).toString();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return fallback;
    return folder;
}

QString EditorComforts::writableOrDocuments(const QString &folder)
{
    const QFileInfo info(folder);
    if (info.isDir() && info.isWritable())
        return folder;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

void EditorComforts::rememberFolder(Folder which, const QString &folder)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return;
    QSettings store{settingsOrganisation(), settingsApplication()};
    store.setValue(folderKey(which), QDir::cleanPath(QFileInfo(folder).absoluteFilePath()));
    store.sync();
}

void EditorComforts::exportTemplate()
{
    ExportCommand &command = m_form.exportCommand();
    ExportDialog *dialog = command.dialog();
    if (!dialog)
        return;
    // The dialog keeps its folder while the editor runs; a new run starts
    // where the last one exported.
    if (!m_exportFolderSet) {
        dialog->setFolder(startFolder(Folder::Export, writableOrDocuments(dialog->folder())));
        m_exportFolderSet = true;
    }
    command.exportTemplate();
    if (command.dialog() && !command.dialog()->cancelled())
        rememberFolder(Folder::Export, command.dialog()->folder());
    reportExport();
}

void EditorComforts::restoreMainWindowPlace()
{
    const QSettings store{settingsOrganisation(), settingsApplication()};
    const QRect place = store.value(kMainKey).toRect();
    if (fitsOnScreen(place)) {
        m_form.move(place.topLeft());
        m_form.resize(place.size());
    }
    if (store.value(kMaximisedKey).toBool())
        m_form.setWindowState(m_form.windowState() | Qt::WindowMaximized);
}

void EditorComforts::saveWindowPlaces()
{
    QSettings store{settingsOrganisation(), settingsApplication()};
    const bool maximised = m_form.isMaximized();
    store.setValue(kMainKey, maximised ? m_form.normalGeometry() : placeOf(m_form));
    store.setValue(kMaximisedKey, maximised);
    // Only panels this window has placed: a window that never started has
    // nothing to say about them.
    if (m_textPanel)
        store.setValue(kTextPanelKey, placeOf(*m_textPanel));
    if (m_framePanel)
        store.setValue(kFramePanelKey, placeOf(*m_framePanel));
    store.sync();
}

namespace {

// A panel's outer size (title bar and border included) for a window size.
QSize outerSize(const QWidget &panel, const QSize &size)
{
    return size + (panel.frameGeometry().size() - panel.size());
}

void movePanels(QWidget &text, QWidget &frame, const panelPlaces::Places &places)
{
    text.move(places.text.topLeft());
    frame.move(places.frame.topLeft());
}

} // namespace

void EditorComforts::placePanels()
{
    m_textPanel = m_form.panels().textPanel();
    m_framePanel = m_form.panels().framePanel();
    const QScreen *screen = m_form.screen();
    if (!m_textPanel || !m_framePanel || !screen)
        return;
    const QSettings store{settingsOrganisation(), settingsApplication()};
    const QRect text = store.value(kTextPanelKey).toRect();
    const QRect frame = store.value(kFramePanelKey).toRect();
    if (!text.isValid() || !frame.isValid()) {
        placePanelsFirstTime();
        return;
    }
    m_textPanel->resize(text.size());
    m_framePanel->resize(frame.size());
    // Kept places are moved onto the screen and kept only where they cover
    // neither the window nor each other.
    const panelPlaces::Places saved{QRect(text.topLeft(), outerSize(*m_textPanel, m_textPanel->size())),
                                    QRect(frame.topLeft(), outerSize(*m_framePanel, m_framePanel->size()))};
    movePanels(*m_textPanel, *m_framePanel,
               panelPlaces::restoredPlaces(screen->availableGeometry(), m_form.frameGeometry(), saved));
}

void EditorComforts::placePanelsFirstTime()
{
    const QScreen *screen = m_form.screen();
    if (!screen || !m_textPanel || !m_framePanel)
        return;
    movePanels(*m_textPanel, *m_framePanel,
               panelPlaces::firstPlaces(screen->availableGeometry(), m_form.frameGeometry(),
                                        m_textPanel->frameGeometry().size(), m_framePanel->frameGeometry().size()));
}

} // namespace lmf::editor
