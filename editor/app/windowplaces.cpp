// The comforts that outlive a run: the folders of the file dialogs and the
// places of the main window and the panels.
#include "editorcomforts.h"

#include "document.h"
#include "editorform.h"
#include "exportcommand.h"
#include "exportdialog.h"
#include "framepanel.h"
#include "generalfunctions.h"
#include "propertypanels.h"
#include "recentprojects.h"
#include "templatemodel.h"
#include "textpanel.h"
#include "webbrowser.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>

#include <algorithm>
#include <climits>
#include <cmath>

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

// Air between the page and panels beside it; the page's border is not in its
// width.
constexpr int kPageGap = 8;

int pixels(const QString &length)
{
    QString text = length.trimmed().toLower();
    text.remove(QStringLiteral("px"));
    return int(std::lround(text.toDouble()));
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

void EditorComforts::placePanels()
{
    m_textPanel = m_form.panels().textPanel();
    m_framePanel = m_form.panels().framePanel();
    if (!m_textPanel || !m_framePanel)
        return;
    const QSettings store{settingsOrganisation(), settingsApplication()};
    const QRect text = store.value(kTextPanelKey).toRect();
    const QRect frame = store.value(kFramePanelKey).toRect();
    if (!fitsOnScreen(text) || !fitsOnScreen(frame)) {
        placePanelsFirstTime();
        return;
    }
    m_textPanel->move(text.topLeft());
    m_textPanel->resize(text.size());
    m_framePanel->move(frame.topLeft());
    m_framePanel->resize(frame.size());
}

void EditorComforts::placePanelsFirstTime()
{
    const QScreen *screen = m_form.screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QRect main = m_form.frameGeometry();
    const QRect text = m_textPanel->frameGeometry();
    const QRect frame = m_framePanel->frameGeometry();
    const int width = std::max(text.width(), frame.width());
    const int height = text.height() + frame.height();
    const int lowestTop = std::max(area.top(), area.bottom() + 1 - height);

    int left = 0;
    int top = std::clamp(main.top(), area.top(), lowestTop);
    if (main.right() + 1 + width <= area.right() + 1) {
        left = main.right() + 1; // beside the window, on the right
    } else if (main.left() - width >= area.left()) {
        left = main.left() - width; // beside the window, on the left
    } else {
        // No room beside it: over the window's right edge as the panels
        // always stood, but clear of the page where the page fits.
        const int rightmost = area.right() + 1 - width;
        left = std::min(main.right() + 1 - width, rightmost);
        top = std::clamp(main.top() + generalFunctions::twipsToPixelsY(750), area.top(), lowestTop);
        int pageRight = INT_MAX;
        try {
            const browser::Element page = m_form.browser().document().element(elementIds::pageSize);
            const double zoom = m_form.browser().zoomFactor() > 0 ? m_form.browser().zoomFactor() : 1.0;
            const int pageWidth = int(std::ceil((pixels(page.style(QStringLiteral("left"))) +
                                                 pixels(page.style(QStringLiteral("width")))) * zoom));
            if (pageWidth > 0 && pageWidth <= m_form.browser().width())
                pageRight = m_form.browser().mapToGlobal(QPoint(pageWidth, 0)).x() + kPageGap;
        } catch (const browser::DocumentError &) {
            pageRight = INT_MAX; // no page to keep clear of
        }
        if (pageRight <= rightmost)
            left = std::max(left, pageRight);
    }
    m_textPanel->move(left, top);
    m_framePanel->move(left, top + text.height());
}

} // namespace lmf::editor
