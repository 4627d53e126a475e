/*
 * Adds redo, named Undo and Redo items, zoom, snapping, recent projects, tooltips, file drops and
 * a status line to the main window. Menu actions, drops and the wheel do their work inside the
 * form's runCommand(); commandEnded() refreshes the Edit items, the recent list and the status
 * line afterwards. Zoom and snapping are held here and copied into the page by sendPageSettings(),
 * again for a new page through pageReplaced(). Drag notices travel the other way, from the page
 * into the status line and the frame panel's fields. The form's menus, panels, history and browser
 * must exist before this object is built.
 */
#include "editorcomforts.h"

#include "dialogservice.h"
#include "document.h"
#include "editcommands.h"
#include "editorform.h"
#include "framepanel.h"
#include "textpanel.h"
#include "propertypanels.h"
#include "recentprojects.h"
#include "redohistory.h"
#include "styleaccess.h"
#include "templatemodel.h"
#include "undohistory.h"
#include "webbrowser.h"

#include <QAction>
#include <QDropEvent>
#include <QHideEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStatusBar>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <array>

namespace lmf::editor {

namespace {

// The zoom steps of View > Zoom In and Zoom Out, in percent.
constexpr std::array kZoomSteps = {25, 33, 50, 67, 75, 90, 100, 110, 125, 150, 175, 200, 250, 300, 400};

// Tooltips of the panel controls that carry no text of their own, by name.
const QHash<QString, QString> &panelTooltips()
{
    // The keys are compared with the controls' object names letter for letter, so a spelling
    // changed on one side only leaves that control without a tooltip.
    static const QHash<QString, QString> tips = {
        {QStringLiteral("frameLeft"), QStringLiteral("Left edge of the frame on the page, in pixels")},
        {QStringLiteral("frameTop"), QStringLiteral("Top edge of the frame on the page, in pixels")},
        {QStringLiteral("zOrderField"), QStringLiteral("Stacking order: frames with higher numbers stand in front")},
        {QStringLiteral("frameWidth"), QStringLiteral("Width of the frame, in pixels")},
        {QStringLiteral("frameHeight"), QStringLiteral("Height of the frame, in pixels")},
        {QStringLiteral("frameBorderField"), QStringLiteral("Border width in pixels (0: no border)")},
        {QStringLiteral("framePaddingField"), QStringLiteral("Space between the border and the content, in pixels")},
        {QStringLiteral("incLeft"), QStringLiteral("Move right by 1 pixel")},
        {QStringLiteral("decLeft"), QStringLiteral("Move left by 1 pixel")},
        {QStringLiteral("incTop"), QStringLiteral("Move down by 1 pixel")},
        {QStringLiteral("decTop"), QStringLiteral("Move up by 1 pixel")},
        {QStringLiteral("incZOrder"), QStringLiteral("Bring forward by one")},
        {QStringLiteral("decZOrder"), QStringLiteral("Send backward by one")},
        {QStringLiteral("incWidth"), QStringLiteral("Wider by 1 pixel")},
        {QStringLiteral("decWidth"), QStringLiteral("Narrower by 1 pixel")},
        {QStringLiteral("incHeight"), QStringLiteral("Taller by 1 pixel")},
        {QStringLiteral("decHeight"), QStringLiteral("Shorter by 1 pixel")},
        {QStringLiteral("incBorder"), QStringLiteral("Thicker border")},
        {QStringLiteral("decBorder"), QStringLiteral("Thinner border")},
        {QStringLiteral("incPadding"), QStringLiteral("More padding")},
        {QStringLiteral("decPadding"), QStringLiteral("Less padding")},
        {QStringLiteral("borderColorBox"), QStringLiteral("Border colour")},
        {QStringLiteral("bgColorBox"), QStringLiteral("Background colour")},
        {QStringLiteral("bgHexField"), QStringLiteral("Background colour as # and six hexadecimal digits")},
        {QStringLiteral("backgroundFileFeild"), QStringLiteral("Background image file (drop an image on a frame to set it)")},
        {QStringLiteral("fontList"), QStringLiteral("Font family")},
        {QStringLiteral("styleChanger"), QStringLiteral("Bold and italic")},
        {QStringLiteral("fontColorBox"), QStringLiteral("Text colour")},
        {QStringLiteral("textSizeField"), QStringLiteral("Font size in pixels")},
        {QStringLiteral("previewText"), QStringLiteral("The frame's inner HTML")},
    };
    return tips;
}

int whole(const QString &length)
{
    QString text = length.trimmed().toLower();
    text.remove(QStringLiteral("px"));
    return int(std::lround(text.toDouble()));
}

} // namespace

EditorComforts::EditorComforts(EditorForm &form)
    : QObject(&form), m_form(form)
{
    // Must come before buildRedo(), which connects to a signal of this object.
    m_redo = std::make_unique<RedoCommands>(form, form.panels(), form.history(), form.editCommands());
    buildRedo();
    buildView();
    m_selectionLabel = new QLabel(&form);
    m_selectionLabel->setObjectName(QStringLiteral("selectionStatus"));
    m_zoomLabel = new QLabel(QStringLiteral("100 %"), &form);
    m_zoomLabel->setObjectName(QStringLiteral("zoomStatus"));
    m_zoomLabel->setToolTip(QStringLiteral("Zoom of the page view"));
    // The selection text takes the free width on the left. The zoom is a permanent widget, so a
    // temporary status bar message may cover the selection but not the zoom.
    form.statusBar()->addWidget(m_selectionLabel, 1);
    form.statusBar()->addPermanentWidget(m_zoomLabel);
    connect(form.browser().webPage(), &browser::WebPage::noticeSent, this, &EditorComforts::handleNotice);
    addTooltips();
    buildRecent();
    buildLongWorkFeedback();
    if (QAction *about = form.action(QStringLiteral("menuAbout")))
        connect(about, &QAction::triggered, this, [this] { m_form.runCommand([this] { showAbout(); }); });
    // Files may be dropped anywhere on the window; the page view passes its
    // drops through the filter below.
    form.setAcceptDrops(true);
    // The filter on the form itself serves two purposes: project files dropped outside the page
    // view, and the hide event that saves the window places.
    form.installEventFilter(this);
    restoreMainWindowPlace();
    // A new page: the status bar names the page body, whatever it named before.
    connect(&form, &EditorForm::projectLoaded, this, &EditorComforts::showSelection);
}

// Fills in missing tooltips only: a control that already has one keeps it. The "justify" buttons
// share one object name, so their "index" property picks the word: 0 gives "left", 2 gives
// "centre", and an index outside the list adds no word.
void EditorComforts::addTooltips()
{
    const QList<QWidget *> panels = {m_form.panels().framePanel(), m_form.panels().textPanel()};
    for (QWidget *panel : panels) {
        if (!panel)
            continue;
        for (QWidget *control : panel->findChildren<QWidget *>()) {
            if (!control->toolTip().isEmpty())
                continue;
            const QString tip = panelTooltips().value(control->objectName());
            if (!tip.isEmpty())
                control->setToolTip(tip);
            else if (control->objectName() == QLatin1String("justify"))
                control->setToolTip(QStringLiteral("Align the text: ")
                                    + QStringList{QStringLiteral("left"), QStringLiteral("right"), QStringLiteral("centre"),
                                                  QStringLiteral("justified")}
                                          .value(control->property("index").toInt()));
        }
    }
}

// Defined here and not in the header, where RedoCommands and RecentProjects are only declared: the
// unique_ptr members need the complete types to delete them.
EditorComforts::~EditorComforts() = default;

void EditorComforts::buildRedo()
{
    m_undoItem = m_form.action(QStringLiteral("menu_undo"));
    QMenu *edit = m_form.menu(EditorForm::Menu::Edit);
    m_redoItem = new QAction(QStringLiteral("Redo"), edit);
    m_redoItem->setObjectName(QStringLiteral("menu_redo"));
    m_redoItem->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    m_redoItem->setEnabled(false);
    // Also from the property panels, which are windows of their own.
    m_redoItem->setShortcutContext(Qt::ApplicationShortcut);
    // Right after "Undo", before its separator.
    const QList<QAction *> items = edit->actions();
    const qsizetype undoAt = items.indexOf(m_undoItem);
    // If "Undo" is the last entry, value() gives a null action, and insertAction() then appends
    // "Redo" at the end.
    edit->insertAction(items.value(undoAt + 1), m_redoItem);
    connect(m_redoItem, &QAction::triggered, this, [this] { m_form.runCommand([this] { redo(); }); });
    // The items follow the histories: an entry recorded or taken back, a
    // redo that became possible or went.
    connect(&m_form.history(), &UndoHistory::canUndoChanged, this, &EditorComforts::updateHistoryItems);
    // Goes straight to the item's enabled state; its caption changes only in updateHistoryItems().
    connect(m_redo.get(), &RedoCommands::canRedoChanged, m_redoItem, &QAction::setEnabled);
    connect(edit, &QMenu::aboutToShow, this, &EditorComforts::updateHistoryItems);
}

void EditorComforts::undo()
{
    m_redo->undo();
    updateHistoryItems();
}

void EditorComforts::redo()
{
    m_redo->redo();
    updateHistoryItems();
}

// Brings the comforts in line with a page that has just been loaded: redo entries of the old page
// are dropped, the event filter is put on the drawing widget, and the new page is told the zoom
// and snapping.
void EditorComforts::pageReplaced()
{
    m_redo->clear();
    updateHistoryItems();
    // Ctrl+wheel reaches the page's drawing widget, made with the first page.
    QWidget *proxy = m_form.browser().focusProxy();
    // m_wheelTarget names the widget that eventFilter() treats as the page view, for drops as well
    // as for the wheel. It stays null until a first page has supplied one, and until then only
    // project files can be dropped.
    if (proxy && proxy != m_wheelTarget) {
        proxy->installEventFilter(this);
        m_wheelTarget = proxy;
    }
    sendPageSettings();
}

void EditorComforts::commandEnded()
{
    updateHistoryItems();
    rememberProject();
    // The status bar reads the page: after the events waiting now (keys
    // typed fast among them), never inside the command's own handling.
    if (!m_selectionDue) {
        // Several commands may end before the event loop runs again. The flag lets the first of
        // them queue one update and the others rely on it, so the page is read once and not once
        // per command.
        m_selectionDue = true;
        QTimer::singleShot(0, this, [this] {
            m_selectionDue = false;
            showSelection();
        });
    }
}

void EditorComforts::buildRecent()
{
    m_recent = std::make_unique<RecentProjects>();
    QMenu *file = m_form.menu(EditorForm::Menu::File);
    m_recentMenu = new QMenu(QStringLiteral("Recent Projects"), file);
    m_recentMenu->setObjectName(QStringLiteral("recentProjects"));
    // Right after "Open Project...".
    const QList<QAction *> items = file->actions();
    // If the item is not found, indexOf() gives -1 and the submenu goes before the first entry of
    // the menu, since value(0) is then used.
    const qsizetype openAt = items.indexOf(m_form.action(QStringLiteral("open_template_proj_menu")));
    file->insertMenu(items.value(openAt + 1), m_recentMenu);
    rebuildRecentMenu();
}

void EditorComforts::rebuildRecentMenu()
{
    m_recentMenu->clear();
    for (const QString &path : m_recent->paths()) {
        QAction *entry = m_recentMenu->addAction(QFileInfo(path).fileName());
        entry->setToolTip(path);
        entry->setData(path);
        // The path is captured by value, so the entry does not depend on the list in m_recent,
        // which may change while the menu still shows it.
        connect(entry, &QAction::triggered, this, [this, path] { m_form.runCommand([this, path] { openRecent(path); }); });
    }
    m_recentMenu->setEnabled(!m_recent->paths().isEmpty());
}

// Runs after each command and compares the project path with the one seen last, so the list is
// touched only when the path changes. Open, Save As and New need no calls of their own for this.
void EditorComforts::rememberProject()
{
    const QString path = m_form.state().projectPath;
    if (path == m_lastProjectPath)
        return;
    // Noted before the tests below, so a path that fails them is not tested again after each
    // command. An empty path is noted too: opening A, then a new project, then A again adds A a
    // second time.
    m_lastProjectPath = path;
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return;
    m_recent->add(path);
    rebuildRecentMenu();
}

// Clears out each missing project at once, not just the chosen one, and lists them in a single
// message. The chosen project is still opened if only others were gone.
void EditorComforts::openRecent(const QString &path)
{
    const QStringList gone = m_recent->removeMissing();
    if (!gone.isEmpty()) {
        rebuildRecentMenu();
        m_form.dialogs().showMessage(QStringLiteral("These projects no longer exist and were removed from Recent Projects:\r\n")
                                     + gone.join(QStringLiteral("\r\n")));
        if (gone.contains(path))
            return;
    }
    m_form.openProjectPath(path);
}

void EditorComforts::showAbout()
{
    m_form.dialogs().showMessage(
        QStringLiteral("Lumaform Template Editor\r\nVersion %1\r\n\r\n"
                       "Lays out the page templates of the interactive tour viewer.\r\n"
                       "Proprietary software: licensed for use with the LMF tool set; "
                       "no redistribution without permission.")
            .arg(QStringLiteral(LMF_VERSION)),
        QStringLiteral("About Template Developer"));
}

void EditorComforts::buildView()
{
    QMenu *view = m_form.menu(EditorForm::Menu::View);
    view->addSeparator();
    struct Item { const char *caption; const char *name; QList<QKeySequence> keys; void (EditorComforts::*run)(); };
    // Zoom In also takes Ctrl with the equals key, because on many keyboards plus shares that key
    // and would need Shift. "Actual Size" has no method of its own: its null pointer stands for
    // setting 100 percent.
    const Item items[] = {
        {"Zoom In", "zoomIn", {QKeySequence(Qt::CTRL | Qt::Key_Equal), QKeySequence(Qt::CTRL | Qt::Key_Plus)}, &EditorComforts::zoomIn},
        {"Zoom Out", "zoomOut", {QKeySequence(Qt::CTRL | Qt::Key_Minus)}, &EditorComforts::zoomOut},
        {"Actual Size", "zoomActual", {QKeySequence(Qt::CTRL | Qt::Key_0)}, nullptr},
    };
    for (const Item &item : items) {
        QAction *action = view->addAction(QLatin1String(item.caption));
        action->setObjectName(QLatin1String(item.name));
        action->setShortcuts(item.keys);
        // Copied for the lambda, since the items array is gone by the time the action is
        // triggered.
        const auto run = item.run;
        connect(action, &QAction::triggered, this, [this, run] {
            m_form.runCommand([this, run] {
                if (run)
                    (this->*run)();
                else
                    setZoomPercent(100);
            });
        });
    }
    QAction *snap = view->addAction(QStringLiteral("Snap While Dragging"));
    snap->setObjectName(QStringLiteral("snapWhileDragging"));
    snap->setCheckable(true);
    // Set before toggled is connected, so building the menu does not run setSnapping() as a
    // command.
    snap->setChecked(m_snapping);
    snap->setToolTip(QStringLiteral("Edges and centres snap to the page, other frames and the grid; hold Ctrl to move freely"));
    connect(snap, &QAction::toggled, this, [this](bool on) { m_form.runCommand([this, on] { setSnapping(on); }); });
}

// The one place where the zoom changes. The value is first brought into the allowed range, so 500
// becomes 400 and 10 becomes 25; the browser, the label and the page then get the same figure.
void EditorComforts::setZoomPercent(int percent)
{
    m_zoomPercent = std::clamp(percent, kMinZoomPercent, kMaxZoomPercent);
    m_form.browser().setZoomFactor(m_zoomPercent / 100.0);
    m_zoomLabel->setText(QStringLiteral("%1 %").arg(m_zoomPercent));
    m_form.layoutBrowser();
    sendPageSettings();
}

void EditorComforts::zoomIn()
{
    // Finds the first step above the current zoom, so a zoom between steps goes to the next one:
    // 100 and 105 both lead to 110. At 400 there is none, and the zoom stays at the maximum.
    const auto next = std::upper_bound(kZoomSteps.begin(), kZoomSteps.end(), m_zoomPercent);
    setZoomPercent(next == kZoomSteps.end() ? kMaxZoomPercent : *next);
}

void EditorComforts::zoomOut()
{
    // Finds the first step not below the current zoom and takes the one before it: 100 leads to
    // 90, and 105 finds 110 and leads to 100. At 25 nothing precedes it, and the zoom stays at the
    // minimum.
    const auto below = std::lower_bound(kZoomSteps.begin(), kZoomSteps.end(), m_zoomPercent);
    setZoomPercent(below == kZoomSteps.begin() ? kMinZoomPercent : *(below - 1));
}

void EditorComforts::setSnapping(bool on)
{
    m_snapping = on;
    // Keeps the menu tick right when snapping is set from code. Ticking the item emits toggled,
    // which calls this method once more; by then the tick agrees, so the second call does not go
    // round again.
    if (QAction *item = m_form.action(QStringLiteral("snapWhileDragging")); item && item->isChecked() != on)
        item->setChecked(on);
    sendPageSettings();
}

// Copies the zoom and snapping held here to the browser and the page's script. Calling it at any
// time is harmless to the settings: if the browser is busy or the page cannot take them, the
// members keep the values for the next call.
void EditorComforts::sendPageSettings()
{
    browser::WebBrowser &browser = m_form.browser();
    if (browser.busy())
        return;
    if (!qFuzzyCompare(browser.zoomFactor(), m_zoomPercent / 100.0))
        browser.setZoomFactor(m_zoomPercent / 100.0);
    try {
        // The page gets the zoom as a factor, not in percent: 150 is sent as "zoom=1.5".
        browser.document().callFunction(QStringLiteral("lmfComfortsSet"),
                                        QStringLiteral("zoom=%1").arg(m_zoomPercent / 100.0));
        browser.document().callFunction(QStringLiteral("lmfComfortsSet"),
                                        QStringLiteral("snapping=%1").arg(m_snapping ? 1 : 0));
    } catch (const browser::DocumentError &) {
        // No editor page yet: the next page gets them.
    }
}

namespace {

// Gives the local path of the first dropped item; further files are ignored. No data, no URLs or a
// web address give an empty string, which neither file test below accepts, so such a drop is
// refused.
QString droppedFile(const QMimeData *data)
{
    if (!data || !data->hasUrls() || data->urls().isEmpty() || !data->urls().first().isLocalFile())
        return QString();
    return data->urls().first().toLocalFile();
}

// Goes by the part after the last dot, in either case: "Tour.TPR" is a project, "tour.tpr.bak" is
// not.
bool isProjectFile(const QString &path)
{
    return QFileInfo(path).suffix().compare(QLatin1String("tpr"), Qt::CaseInsensitive) == 0;
}

bool isImageFile(const QString &path)
{
    // The kinds "Browse" offers.
    static const QStringList kinds = {QStringLiteral("gif"), QStringLiteral("jpg"), QStringLiteral("jpeg")};
    return kinds.contains(QFileInfo(path).suffix().toLower());
}

} // namespace

// Handles a project before an image, since a project needs no position. For an image the position
// decides: the frame found there is selected in the page and in the editor's state, and the frame
// panel then applies the file.
bool EditorComforts::dropFile(const QString &path, const QPoint &position)
{
    if (isProjectFile(path)) {
        // The true below means the file was taken as a project, not that it was opened: the user
        // may cancel at the save question, or the file may not read completely.
        m_form.runCommand([&] { m_form.openProjectPath(path); });
        return true;
    }
    if (!isImageFile(path))
        return false;
    // Stays false if no frame lies under the drop or an error ends the command before its last
    // line.
    bool done = false;
    m_form.runCommand([&] {
        browser::Document &document = m_form.browser().document();
        // The drop position is in view pixels while the page counts in its own: at 200 percent, a
        // drop at 300 lies at page pixel 150.
        const double zoom = m_zoomPercent / 100.0;
        const QString id = document.callFunction(QStringLiteral("lmfComfortsFrameAt"),
                                                 QStringLiteral("%1,%2").arg(position.x() / zoom).arg(position.y() / zoom))
                               .toString();
        if (!isFrameId(id))
            return;
        // The frame becomes the selection, as a click on it would make it.
        document.callFunction(QStringLiteral("selectFromVB"), id);
        m_form.state().select(id);
        m_form.panels().framePanel()->applyImageFile(path);
        done = true;
    });
    return done;
}

// Watches the form and the page's drawing widget, for file drags, for Ctrl with the wheel and for
// the form being hidden. Drag and drop events end here whether wanted or not. A hide that comes
// from the window system, such as minimizing, is spontaneous and saves no window places.
bool EditorComforts::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_wheelTarget || watched == &m_form) {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // Drag enter and drag move events both derive from QDropEvent, so this one cast fits
            // both.
            auto *drag = static_cast<QDropEvent *>(event);
            const QString path = droppedFile(drag->mimeData());
            // An image is welcome only over the drawing widget, where the position can name a
            // frame; a project is taken anywhere on the window. The Drop case repeats the same
            // test and must agree with it, or the cursor would promise something else than the
            // drop does.
            const bool wanted = isProjectFile(path) || (watched == m_wheelTarget && isImageFile(path));
            if (wanted) {
                drag->setDropAction(Qt::CopyAction);
                drag->accept();
            } else {
                drag->ignore();
            }
            return true; // the engine never opens a dropped file itself
        }
        case QEvent::Drop: {
            auto *drop = static_cast<QDropEvent *>(event);
            const QString path = droppedFile(drop->mimeData());
            // Taken out now, because the event no longer exists when the timer runs dropFile().
            const QPoint at = drop->position().toPoint();
            const bool wanted = isProjectFile(path) || (watched == m_wheelTarget && isImageFile(path));
            if (!wanted) {
                drop->ignore();
                return true;
            }
            drop->acceptProposedAction();
            // Done once the drop has ended: opening a project replaces the
            // page that is handling the drop.
            QTimer::singleShot(0, this, [this, path, at] { dropFile(path, at); });
            return true;
        }
        default:
            break;
        }
    }
    // Closing (or hiding) the main window is when its place is kept.
    if (watched == &m_form && event->type() == QEvent::Hide && !static_cast<QHideEvent *>(event)->spontaneous())
        saveWindowPlaces();
    if (watched == m_wheelTarget && event->type() == QEvent::Wheel) {
        auto *wheel = static_cast<QWheelEvent *>(event);
        // Without Ctrl the event goes on to the page, which scrolls as usual.
        if (wheel->modifiers() & Qt::ControlModifier) {
            // Only the sign counts, so one event is one zoom step however far the wheel turned. A
            // purely sideways movement with Ctrl held changes nothing but is still kept from the
            // page.
            const int steps = wheel->angleDelta().y();
            if (steps != 0)
                m_form.runCommand([this, steps] { steps > 0 ? zoomIn() : zoomOut(); });
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

// Reads notices such as "drag ID 10 20 300 200 snap": the word, the frame's id, left, top, width,
// height and, optionally, the mode. Notices with another first word or another number of parts are
// ignored.
void EditorComforts::handleNotice(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(' '));
    if (parts.size() < 6 || parts.size() > 7 || parts.first() != QLatin1String("drag"))
        return;
    const QString &id = parts.at(1);
    const int left = parts.at(2).toInt(), top = parts.at(3).toInt();
    const int width = parts.at(4).toInt(), height = parts.at(5).toInt();
    // Writes the whole label anew for each notice, so the hint added below does not pile up during
    // a drag.
    showBox(id, left, top, width, height);
    // During the drag the status bar says how to leave the snapping.
    const QString mode = parts.value(6);
    if (mode == QLatin1String("snap"))
        m_selectionLabel->setText(m_selectionLabel->text() + QStringLiteral("   Snapping: hold Ctrl to move freely"));
    else if (mode == QLatin1String("free"))
        m_selectionLabel->setText(m_selectionLabel->text() + QStringLiteral("   Moving freely"));
    if (id != m_form.state().selectedId)
        return; // the page's selection texts are still on their way
    // The fields follow the drag; subdued, so nothing is applied or recorded.
    FramePanel *panel = m_form.panels().framePanel();
    // The earlier state is put back at the end instead of plain false: the panel may already have
    // been subdued by someone else, who still relies on it.
    const bool wasSubdued = panel->subdued();
    panel->setSubdued(true);
    using panelRules::FrameField;
    const std::pair<FrameField, int> values[] = {
        {FrameField::Left, left}, {FrameField::Top, top}, {FrameField::Width, width}, {FrameField::Height, height}};
    for (const auto &[field, value] : values)
        panel->showFieldText(panel->field(field), QString::number(value));
    panel->setSubdued(wasSubdued);
}

void EditorComforts::showBox(const QString &id, int left, int top, int width, int height)
{
    m_selectionLabel->setText(QStringLiteral("%1   left %2, top %3   width %4, height %5")
                                  .arg(frameNameFromId(id)).arg(left).arg(top).arg(width).arg(height));
}

// Shows the selected frame's box as the page has it now, or "Page" when no frame is selected.
// While the browser is busy, a frame's old text stays, since the page cannot be asked.
void EditorComforts::showSelection()
{
    const QString id = m_form.state().selectedId;
    browser::WebBrowser &browser = m_form.browser();
    if (!isFrameId(id) || browser.busy()) {
        m_selectionLabel->setText(isFrameId(id) ? m_selectionLabel->text() : QStringLiteral("Page"));
        return;
    }
    try {
        // The order of the names matters: the values are picked by position below. A value missing
        // from the list comes out as empty text and is shown as 0.
        const QStringList values = readStyles(browser.document(), id,
                                              {QStringLiteral("left"), QStringLiteral("top"),
                                               QStringLiteral("width"), QStringLiteral("height")});
        showBox(id, whole(values.value(0)), whole(values.value(1)), whole(values.value(2)), whole(values.value(3)));
    } catch (const browser::DocumentError &) {
        // The page could not be read, so the line is emptied instead of showing figures that may
        // be out of date.
        m_selectionLabel->setText(QString());
    }
}

// Names both items after the entry they would act on next, or leaves the bare word when there is
// none. Only "Redo" is enabled or disabled here; the form does that for "Undo" in showUndoState().
void EditorComforts::updateHistoryItems()
{
    const std::optional<UndoEntry> undone = m_form.history().newest();
    m_undoItem->setText(undone ? QStringLiteral("Undo ") + historyCaption(undone->action) : QStringLiteral("Undo"));
    const std::optional<UndoEntry> redone = m_redo->redoHistory().next();
    m_redoItem->setText(redone ? QStringLiteral("Redo ") + historyCaption(redone->action) : QStringLiteral("Redo"));
    m_redoItem->setEnabled(redone.has_value());
}

} // namespace lmf::editor
