/*
 * Puts a web page at the centre of a main window and turns menu choices, page status texts and
 * timer events into changes to that page and to the shared m_state. User work passes through
 * runCommand, whose depth counter tells the crash handler and the autosave whether the page is in
 * the middle of a change. Projects load in a fixed order: clear the page, load the file, set the
 * saved mark and path, then finishProjectLoad resets the selection and the panels. The model,
 * history, panels and project writer work on the same page or state, so construction and
 * destruction order matter.
 */
#include "editorform.h"

#include "autosave.h"
#include "commandline.h"
#include "consolewindow.h"
#include "editcommands.h"
#include "editorcomforts.h"
#include "editorpage.h"
#include "exportcommand.h"
#include "generalfunctions.h"
#include "htmlstrings.h"
#include "keycommands.h"
#include "pagesize.h"
#include "projectfiles.h"
#include "propertypanels.h"
#include "textpanel.h"
#include "framepanel.h"
#include "qtdialogservice.h"
#include "undohistory.h"
#include "webbrowser.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QTimer>
#include <QUrl>

#include <new>

namespace lmf::editor {

namespace {

const QString kCaption = QStringLiteral("Lumaform Template Editor");
// Doubles as a marker: chooseSelectEntry recognises the placeholder entry by comparing its text
// with this string.
const QString kNoFrames = QStringLiteral("No Frames To Select");
const QString kNoLibraries = QStringLiteral("No Buttons Libraries Installed");
// Indexed by grid colour, in the same order as the Grey, White and Black items that buildMenus
// creates. A colour added to one list needs its counterpart in the other.
const char *const kGridImages[] = {"grid.gif", "gridWhite.gif", "gridBlack.gif"};

// The window is laid out the way the original one was, in twips.
int twipsX(int twips) { return generalFunctions::twipsToPixelsX(twips); }
// A twip is 1/1440 inch, so on a 96 dpi screen 15 twips make one pixel and the 120 twip margin
// comes to 8 pixels.
int twipsY(int twips) { return generalFunctions::twipsToPixelsY(twips); }

} // namespace

// The order of the steps matters. The browser comes first because the model, the status handler
// and the project files take its document. The menus must exist before action() can find their
// items, and the history and panels before the edit commands that take references to them.
EditorForm::EditorForm(const QString &programFolder, dialogs::DialogService *dialogService, QWidget *parent)
    : QMainWindow(parent), m_programFolder(QDir::cleanPath(programFolder))
{
    setObjectName(QStringLiteral("EditorForm"));
    if (!dialogService) {
        m_ownDialogs = std::make_unique<dialogs::QtDialogService>(this);
        dialogService = m_ownDialogs.get();
    }
    // A plain pointer that does not own the service: one passed in by the caller has to outlive
    // this window.
    m_dialogs = dialogService;

    setWindowTitle(kCaption);
    auto *central = new QWidget(this);
    setCentralWidget(central);
    m_browser = new browser::WebBrowser(central);
    m_browser->setObjectName(QStringLiteral("WebBrowser1"));
    m_browser->setGeometry(twipsX(120), twipsY(120), twipsX(10815), twipsY(8895));
    m_model = std::make_unique<TemplateDocument>(m_browser->document(), m_state, m_programFolder);
    m_statusHandler = std::make_unique<StatusTextHandler>(m_state, m_browser->document(), *this);
    connect(m_browser, &browser::WebBrowser::statusTextChanged, this, &EditorForm::handleStatusText);
    // The page is the document: only clearEditor replaces it, and the
    // engine's own menu (Back, Reload) is not offered.
    m_browser->webPage()->setNavigationLocked(true);
    m_browser->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_browser, &QWidget::customContextMenuRequested, this, &EditorForm::showPageMenu);
    // A page process that dies is dealt with once the command that may be
    // waiting on it has ended.
    m_crashConnection = connect(m_browser->webPage(), &QWebEnginePage::renderProcessTerminated, this,
                                [this](QWebEnginePage::RenderProcessTerminationStatus status) {
                                    // A page process that ends normally is no crash and must not
                                    // start the recovery.
                                    if (status == QWebEnginePage::NormalTerminationStatus)
                                        return;
                                    m_pageCrashed = true;
                                    // The zero timer lets the engine's signal handler return
                                    // before the page is replaced. If a command is still running
                                    // when it fires, nothing happens here and the end of
                                    // runCommand picks up m_pageCrashed instead.
                                    QTimer::singleShot(0, this, [this] {
                                        if (m_commandDepth == 0)
                                            handlePageCrash();
                                    });
                                });

    // Has to come before the connections below: action() looks items up by object name and gives
    // null for a name that does not exist yet.
    buildMenus();
    resize(twipsX(14865), twipsY(9570));

    m_history = std::make_unique<UndoHistory>(m_state);
    connect(m_history.get(), &UndoHistory::canUndoChanged, this, &EditorForm::showUndoState);
    connect(&m_state, &EditorState::selectionChanged, this, &EditorForm::showSelection);
    // Unsaved work waits for its recovery copy; a save ends the wait.
    connect(&m_state, &EditorState::dirtyChanged, this, &EditorForm::noteChange);
    m_panels = std::make_unique<PropertyPanels>(*this, *m_history, this);
    m_editCommands = std::make_unique<EditCommands>(*this, *m_panels, *m_history, m_clipboard);
    m_projectFiles = std::make_unique<ProjectFiles>(m_browser->document(), m_state, *this, m_programFolder);
    m_export = std::make_unique<ExportCommand>(*this);
    // Fires once per start. noteChange starts and stops it, and handleAutosaveDue starts it again
    // when it has to put a copy off.
    m_autosaveTimer = new QTimer(this);
    m_autosaveTimer->setSingleShot(true);
    connect(m_autosaveTimer, &QTimer::timeout, this, &EditorForm::handleAutosaveDue);

    // The lambdas read m_comforts, m_editCommands and the like when the item is chosen, so
    // connecting undo and export before m_comforts is created further down does no harm.
    connect(action(QStringLiteral("menu_undo")), &QAction::triggered, this, command([this] { m_comforts->undo(); }));
    connect(action(QStringLiteral("menu_cut")), &QAction::triggered, this, command([this] { m_editCommands->cut(); }));
    connect(action(QStringLiteral("menu_copy")), &QAction::triggered, this, command([this] { m_editCommands->copy(); }));
    connect(action(QStringLiteral("menu_paste")), &QAction::triggered, this, command([this] { m_editCommands->paste(); }));
    connect(action(QStringLiteral("menu_paste_special")), &QAction::triggered, this,
            command([this] { m_editCommands->pasteSpecial(); }));
    connect(action(QStringLiteral("export_css")), &QAction::triggered, this, command([this] { m_comforts->exportTemplate(); }));
    connect(action(QStringLiteral("openTextProperties")), &QAction::triggered, this, command([this] { toggleTextPanel(); }));
    connect(action(QStringLiteral("openFrameProperties")), &QAction::triggered, this, command([this] { toggleFramePanel(); }));
    // A panel closed with its close box unticks its menu item.
    connect(m_panels->textPanel(), &ToolPanel::closed, this,
            [this] { action(QStringLiteral("openTextProperties"))->setChecked(false); });
    connect(m_panels->framePanel(), &ToolPanel::closed, this,
            [this] { action(QStringLiteral("openFrameProperties"))->setChecked(false); });
    m_comforts = new EditorComforts(*this);
    // Both panels show the page body, whose frame-only controls are locked.
    connect(this, &EditorForm::projectLoaded, this, [this] {
        // The lock goes on last, since what is shown after a load is the body and not a frame. It
        // comes off again when tickSelectMenu finds an entry for the selected frame.
        displayProperties();
        setFrameControlsLocked(true);
    });
}

browser::Document &EditorForm::document()
{
    return m_browser->document();
}

EditorForm::~EditorForm()
{
    // Nothing runs against the state while it is torn down: on a real
    // display, hiding and destroying the windows below still delivers page
    // texts and focus events, which would otherwise reach the members that
    // are already gone.
    m_tearingDown = true;
    // This connection was made with a lambda and kept by handle, so it can be cut by itself before
    // anything else goes.
    disconnect(m_crashConnection);
    disconnect(m_browser, nullptr, this, nullptr);
    m_browser->webPage()->disconnect(this);
    // Hidden while it is torn down, the window has no place left to keep.
    if (m_comforts) {
        // Both event filters come off before the objects behind them go, or a late event would be
        // sent to a half-destroyed window.
        removeEventFilter(m_comforts);
        delete m_comforts;
        m_comforts = nullptr;
    }
    if (m_keyFilterTarget)
        m_keyFilterTarget->removeEventFilter(this);
    // The panels (the window's children) go before the history and state
    // their handlers use.
    if (m_panels) {
        // Qt would delete these child widgets in the base class destructor, but that runs after
        // this class's own members are destroyed. Deleting them here keeps the history and state
        // alive for their last events.
        delete m_panels->framePanel();
        delete m_panels->textPanel();
    }
    // The console is created without a parent, so no other window deletes it. The pointer turns
    // null by itself if the console has already gone.
    if (m_console)
        delete m_console.data();
}

// Searches the whole tree of children and returns the first match, or null. The entries of the
// Select and Button Library menus share one name each, so this is no way to reach a particular one
// of them.
QAction *EditorForm::action(const QString &objectName) const
{
    return findChild<QAction *>(objectName);
}

// The menu owns the new item. The name is what action() searches for later, and the returned
// pointer lets callers chain a connection or a property onto the call.
QAction *EditorForm::addItem(QMenu *menu, const QString &caption, const QString &name, const QKeySequence &shortcut)
{
    QAction *item = menu->addAction(caption);
    if (!name.isEmpty())
        item->setObjectName(name);
    if (!shortcut.isEmpty())
        item->setShortcut(shortcut);
    return item;
}

// Items whose handlers live in objects that do not exist yet (undo, cut, copy, paste, export, the
// two panels) are just created here; the constructor connects them by name afterwards. The others
// are connected on the spot.
void EditorForm::buildMenus()
{
    QMenu *file = menuBar()->addMenu(QStringLiteral("File"));
    connect(addItem(file, QStringLiteral("New Project"), QStringLiteral("new_template_proj")),
            &QAction::triggered, this, command([this] { newProject(); }));
    connect(addItem(file, QStringLiteral("Open Project..."), QStringLiteral("open_template_proj_menu"),
                    QKeySequence(Qt::CTRL | Qt::Key_O)),
            &QAction::triggered, this, command([this] { openProject(); }));
    file->addSeparator();
    connect(addItem(file, QStringLiteral("Save Project"), QStringLiteral("file_save"), QKeySequence(Qt::CTRL | Qt::Key_S)),
            &QAction::triggered, this, command([this] { saveProject(); }));
    connect(addItem(file, QStringLiteral("Save Project As..."), QStringLiteral("file_save_as")),
            &QAction::triggered, this, command([this] { saveProjectAs(); }));
    file->addSeparator();
    addItem(file, QStringLiteral("Import Template CSS"), QStringLiteral("importCss"))->setVisible(false);
    addItem(file, QStringLiteral("Export Template"), QStringLiteral("export_css"));
    file->addSeparator();
    m_buttonLibraryMenu = file->addMenu(QStringLiteral("Button Library"));
    m_buttonLibraryMenu->setObjectName(QStringLiteral("buttonLibraryMenu"));
    // A disabled placeholder. populateButtonLibraryMenu reuses it as the first library, so the
    // menu is not left empty when no library is found.
    QAction *noLibrary = addItem(m_buttonLibraryMenu, kNoLibraries, QStringLiteral("buttonsLib"));
    noLibrary->setEnabled(false);
    file->addSeparator();
    connect(addItem(file, QStringLiteral("Quit"), QStringLiteral("quit"), QKeySequence(Qt::CTRL | Qt::Key_Q)),
            &QAction::triggered, this, command([this] { quit(); }));

    QMenu *edit = menuBar()->addMenu(QStringLiteral("Edit"));
    m_editMenu = edit;
    QAction *insert = addItem(edit, QStringLiteral("Insert New Frame"), QStringLiteral("insertFrame"));
    insert->setVisible(false);
    connect(insert, &QAction::triggered, this, command([this] { insertNewFrame(); }));
    addItem(edit, QStringLiteral("Undo"), QStringLiteral("menu_undo"), QKeySequence(Qt::CTRL | Qt::Key_Z));
    edit->addSeparator();
    addItem(edit, QStringLiteral("Cut"), QStringLiteral("menu_cut"), QKeySequence(Qt::CTRL | Qt::Key_X));
    addItem(edit, QStringLiteral("Copy"), QStringLiteral("menu_copy"), QKeySequence(Qt::CTRL | Qt::Key_C));
    addItem(edit, QStringLiteral("Paste"), QStringLiteral("menu_paste"), QKeySequence(Qt::CTRL | Qt::Key_V))
        ->setEnabled(false);
    addItem(edit, QStringLiteral("Paste Special"), QStringLiteral("menu_paste_special"));
    addItem(edit, QStringLiteral("Page Preferences"), QStringLiteral("pagePreferences"))->setVisible(false);

    m_selectMenu = menuBar()->addMenu(QStringLiteral("Select"));
    m_selectMenu->setObjectName(QStringLiteral("selectMenu"));
    // This first entry lives as long as the menu: populateSelectMenu turns it into the first frame
    // and unpopulateSelectMenu turns it back into the placeholder.
    QAction *firstEntry = addItem(m_selectMenu, kNoFrames, QStringLiteral("menu_select"));
    firstEntry->setCheckable(true);
    firstEntry->setEnabled(false);
    // One connection on the menu serves every entry. The frame entries are deleted and made anew
    // at each refill, so connections to single entries would have to be renewed each time.
    connect(m_selectMenu, &QMenu::triggered, this,
            [this](QAction *entry) { runCommand([this, entry] { chooseSelectEntry(entry); }); });

    QMenu *view = menuBar()->addMenu(QStringLiteral("View"));
    QAction *textPanel = addItem(view, QStringLiteral("Text Properties"), QStringLiteral("openTextProperties"),
                                 QKeySequence(Qt::CTRL | Qt::Key_T));
    textPanel->setCheckable(true);
    textPanel->setChecked(true);
    QAction *framePanel = addItem(view, QStringLiteral("Frame Properties"), QStringLiteral("openFrameProperties"),
                                  QKeySequence(Qt::CTRL | Qt::Key_R));
    framePanel->setCheckable(true);
    framePanel->setChecked(true);
    QAction *grid = addItem(view, QStringLiteral("Grid"), QStringLiteral("viewGrid"), QKeySequence(Qt::CTRL | Qt::Key_G));
    grid->setCheckable(true);
    grid->setChecked(true);
    connect(grid, &QAction::triggered, this, command([this] { toggleGrid(); }));
    QMenu *gridColour = view->addMenu(QStringLiteral("Grid Color"));
    const QStringList colours = {QStringLiteral("Grey"), QStringLiteral("White"), QStringLiteral("Black")};
    // The index is captured by value and later picks the image from kGridImages, so the position
    // of a colour in the list is its meaning.
    for (int i = 0; i < colours.size(); ++i) {
        QAction *item = addItem(gridColour, colours.at(i), QStringLiteral("gridColor%1").arg(colours.at(i)));
        item->setCheckable(true);
        connect(item, &QAction::triggered, this, command([this, i] { applyGridColour(i); }));
        m_gridColourItems.append(item);
    }
    addItem(view, QStringLiteral("Snap to Grid"), QStringLiteral("snapToGrid"))->setVisible(false);
    addItem(view, QStringLiteral("Preview"), QStringLiteral("preview"))->setVisible(false);
    view->addSeparator();
    QMenu *pageSize = view->addMenu(QStringLiteral("Page Size"));
    // Each item carries its index into pageSizes(), which gives both its caption here and its page
    // width in applyPageSize.
    for (int i = 0; i < pageSizes().size(); ++i) {
        QAction *item = addItem(pageSize, QLatin1String(pageSizes().at(i).caption), QStringLiteral("pageSize%1").arg(i));
        item->setCheckable(true);
        connect(item, &QAction::triggered, this, command([this, i] { choosePageSize(i); }));
        m_pageSizeItems.append(item);
    }
    QAction *guides = addItem(view, QStringLiteral("Browser Guides"), QStringLiteral("browserGuides"));
    guides->setCheckable(true);
    guides->setChecked(true);
    connect(guides, &QAction::triggered, this, command([this] { toggleBrowserGuides(); }));
    QAction *showConsole = addItem(view, QStringLiteral("Show Console"), QStringLiteral("menuShowConsole"));
    showConsole->setCheckable(true);
    showConsole->setVisible(false);
    connect(showConsole, &QAction::triggered, this, command([this] { toggleConsole(); }));

    QMenu *help = menuBar()->addMenu(QStringLiteral("Help"));
    m_menus = {file, edit, m_selectMenu, view, help};
    connect(addItem(help, QStringLiteral("Template Developer Help"), QStringLiteral("menuHelp")),
            &QAction::triggered, this, command([this] { showHelp(); }));
    addItem(help, QStringLiteral("About Template Developer"), QStringLiteral("menuAbout"));
}

void EditorForm::startUp(const QString &commandLine)
{
    // A window not yet shown appears once its page is complete, never with a
    // half-styled page; its panels follow it.
    const bool showWhenReady = !isVisible();
    // Running the load as a command reports its errors in a message and puts off crash handling
    // until it ends. The window is shown after this call, so it still appears when the load has
    // failed and been reported.
    runCommand([&] {
        m_state.buttonLibrary = QStringLiteral("black_glass");
        m_state.userFrameCount = 8;
        if (!showWhenReady) {
            m_panels->showPanels();
            m_comforts->placePanels();
        }
        populateButtonLibraryMenu();
        unpopulateSelectMenu();
        QString refused;
        // A quoted argument is unwrapped first: an argument such as "my page.tpr", with its quotes
        // and a trailing blank, becomes my page.tpr.
        const QString path = localProjectPath(QString(commandLine).trimmed().remove(QLatin1Char('"')), &refused);
        // The file is read and checked whole before the page is touched: a
        // broken one leaves a New Project and one message, not half a page.
        ProjectReadResult check = path.isEmpty() ? ProjectReadResult() : m_projectFiles->checkProjectFile(path);
        if (!refused.isEmpty())
            check.reason = refused;
        if (!path.isEmpty() && check.ok()) {
            clearEditor();
            setWindowTitle(kCaption);
            m_state.markSaved();
            m_state.projectPath = path;
            const bool complete = loadProject(path);
            populateSelectMenu();
            if (complete)
                setCaptionForProject();
            else
                m_state.projectPath.clear(); // a later Save must not overwrite the file with a partial page
        } else {
            // The new project is in place before the message opens, so the user does not face a
            // dialog over a missing page.
            newProject();
            if (!check.ok()) {
                const QString message = refused.isEmpty() ? check.message() : refused;
                printout(message);
                m_dialogs->showMessage(message);
            }
        }
        // The frame list is read from the page's element ids, so the page has to be complete
        // before finishProjectLoad fills the Select menu.
        m_browser->waitUntilReady();
        finishProjectLoad();
        // Sets the grey grid and ticks its menu item; until now no colour item has been ticked.
        applyGridColour(0);
    });
    if (showWhenReady) {
        show();
        m_panels->showPanels();
        m_comforts->placePanels();
    }
    // Copies an earlier version left under its old folder name are offered
    // like any other.
    for (const QString &problem : Autosave::adoptCopies(Autosave::earlierFolder(), Autosave::defaultFolder()))
        printout(problem);
    // Created after the load, so noteChange returned early while the page was being set up. The
    // copies adopted above are in the folder before a slot is claimed in it.
    m_autosave = std::make_unique<Autosave>(Autosave::defaultFolder());
    if (!m_autosave->claimSlot())
        printout(QStringLiteral("No recovery copies: the folder %1 cannot be used").arg(Autosave::defaultFolder()));
    // A command of its own, since restoring a copy loads a page and needs the same error and crash
    // handling as the first load.
    runCommand([this] { offerLeftoverCopy(); });
}

// --- Commands, recovery copies and a page process that died ----------------

void EditorForm::runCommand(const std::function<void()> &command)
{
    // Commands can nest, for example when a status text arrives while another command waits for
    // the page. The counter lets just the outermost one do the closing work at the end.
    if (m_tearingDown)
        return;
    ++m_commandDepth;
    try {
        // An exception of the kinds below ends here as a message and does not reach Qt's event
        // loop. The depth is lowered after the message box closes, so no autosave or crash
        // recovery starts behind an open error message. The handler for std::bad_alloc must stand
        // before the one for its base class std::exception.
        command();
    } catch (const browser::DocumentError &error) {
        printout(error.message());
        m_dialogs->showMessage(QStringLiteral("The command could not be completed:\r\n") + error.message());
    } catch (const std::bad_alloc &) {
        // The program goes on: what the command had not yet changed is intact.
        const QString message = QStringLiteral("There was not enough memory for it. "
                                               "Close other programs or save the project under another name, then try again.");
        printout(message);
        m_dialogs->showMessage(QStringLiteral("The command could not be completed:\r\n") + message);
    } catch (const std::exception &error) {
        const QString message = QString::fromLocal8Bit(error.what());
        printout(message);
        m_dialogs->showMessage(QStringLiteral("The command could not be completed:\r\n") + message);
    }
    --m_commandDepth;
    // The crash is dealt with first because it may replace the page and change the saved mark;
    // noteChange then judges the state that results.
    if (m_commandDepth == 0 && m_pageCrashed)
        handlePageCrash();
    if (m_commandDepth == 0)
        noteChange();
    if (m_commandDepth == 0 && m_comforts)
        m_comforts->commandEnded();
}

// Offers the last autosave if there is one, and otherwise, or on Cancel, opens the project as last
// saved.
void EditorForm::handlePageCrash()
{
    // Both the zero timer and the end of a command can lead here for the same crash; the flag
    // makes the second call do nothing.
    if (!m_pageCrashed)
        return;
    // Cleared before the recovery starts, so a crash of the replacement page sets it again and the
    // end of a later command can handle it.
    m_pageCrashed = false;
    // Counts the recovery as a command. Status texts from the new page then run nested and cannot
    // start a second recovery, and the autosave waits.
    ++m_commandDepth;
    try {
        const QString stopped = QStringLiteral("The editor page stopped working.");
        if (m_autosave && m_autosave->hasCopy()
            && m_dialogs->askOkCancel(stopped + QStringLiteral("\r\nRestore the project from its last autosave?"))
                   == dialogs::Button::Ok) {
            restoreRecoveredCopy();
        } else {
            m_dialogs->showMessage(stopped + QStringLiteral("\r\nThe project is opened again as it was last saved."));
            reopenSavedProject();
        }
    } catch (const std::exception &error) {
        // The new page failed too: say so; the next command will try again.
        printout(QString::fromLocal8Bit(error.what()));
        m_dialogs->showMessage(QString::fromLocal8Bit(error.what()));
    }
    --m_commandDepth;
}

void EditorForm::restoreRecoveredCopy()
{
    const QString original = m_autosave->originalPath();
    clearEditor();
    const bool complete = loadProject(m_autosave->copyPath());
    // The saved mark comes first and the change mark after it. The other way round the restored
    // work would count as saved and could be closed without a question.
    m_state.markSaved();
    // The page holds work the project file does not: closing must ask.
    m_state.markChangedOutsideHistory();
    // After a partial load the path stays empty, so a plain Save cannot overwrite the original
    // project with an incomplete page.
    m_state.projectPath = complete ? original : QString();
    setCaptionForProject();
    m_model->raiseEditOutline();
    finishProjectLoad();
}

void EditorForm::reopenSavedProject()
{
    // Taken before the page is cleared and reloaded. A project that was never saved has no path
    // and gets the default project instead, while its own path stays empty.
    const QString path = m_state.projectPath;
    clearEditor();
    const bool complete = loadProject(path.isEmpty() ? m_programFolder + QStringLiteral("/default/default.tpr") : path);
    m_state.markSaved();
    if (!complete)
        m_state.projectPath.clear();
    setCaptionForProject();
    finishProjectLoad();
}

// The common last step of the start, a restore and a reopening. Selecting the body redraws the
// selection, the menu is then refilled from the new page's ids, and projectLoaded makes the panels
// show the body with the frame controls locked.
void EditorForm::finishProjectLoad()
{
    // A new page has no selection: nothing may stay aimed at a frame of the
    // page that went.
    m_state.select(elementIds::bodyId);
    populateSelectMenu();
    emit projectLoaded();
}

void EditorForm::offerLeftoverCopy()
{
    if (!m_autosave || !m_autosave->holdsLeftover())
        return;
    const QString original = m_autosave->originalPath();
    const QString question = QStringLiteral("The editor did not close normally last time.\r\n"
                                            "Restore the unsaved project from its last autosave?")
                             + (original.isEmpty() ? QString() : QStringLiteral("\r\n") + original);
    // Yes loads the copy, No deletes it together with its images, and Cancel or a closed dialog
    // leaves it on disk.
    switch (m_dialogs->askYesNoCancel(question)) {
    case dialogs::Button::Yes:
        restoreRecoveredCopy();
        break;
    case dialogs::Button::No:
        m_autosave->removeCopy(true);
        break;
    default:
        // Kept for a later start; this editor writes its copies elsewhere.
        m_autosave->setLeftoverAside();
        break;
    }
}

void EditorForm::setAutosaveInterval(int ms)
{
    // A negative delay becomes 0, which makes the timer fire as soon as the event loop is idle.
    m_autosaveDelayMs = std::max(0, ms);
}

bool EditorForm::autosavePending() const
{
    // The clock is also the flag: it is valid from the first change not yet copied until the copy
    // is attempted or the project is saved.
    return m_firstUnsavedChange.isValid();
}

// Runs after each outermost command and when the unsaved state changes. Once a copy is written the
// project still has unsaved changes, so the next command begins a new wait.
void EditorForm::noteChange()
{
    if (m_tearingDown || !m_autosave || !m_autosave->hasSlot())
        return;
    if (!m_state.hasUnsavedChanges()) {
        m_firstUnsavedChange.invalidate();
        m_autosaveTimer->stop();
        return;
    }
    if (!m_firstUnsavedChange.isValid())
        m_firstUnsavedChange.start();
    // Each change restarts the rest, unless the first one has waited long
    // enough: then the copy already due is left to come.
    const qint64 waited = m_firstUnsavedChange.elapsed();
    // A restart is allowed only if it still ends within the longest wait. With a delay of 10000 ms
    // and a limit of 60000 ms, a change 50000 ms after the first restarts the timer, while one at
    // 50001 ms leaves the running timer alone.
    if (m_autosaveTimer->isActive() && waited + m_autosaveDelayMs > kAutosaveMaxWaitMs)
        return;
    m_autosaveTimer->start(m_autosaveDelayMs);
}

// The timer is a request and not an order: the copy is put off while the page is in use or when
// the last one is too recent.
void EditorForm::handleAutosaveDue()
{
    if (!m_firstUnsavedChange.isValid())
        return;
    // Never in the middle of a command or a gesture, nor on a page that is
    // loading or gone: the page may be half changed.
    const bool busy = m_commandDepth > 0 || m_pageCrashed || m_browser->busy()
                      || QGuiApplication::mouseButtons() != Qt::NoButton;
    if (busy) {
        // Tries again after a quarter of the delay but not sooner than 50 ms: a delay of 10000
        // gives 2500, a delay of 100 gives 50 and not 25.
        m_autosaveTimer->start(std::max(50, m_autosaveDelayMs / 4));
        return;
    }
    // Keeps copies at least one delay apart. If the last was 4000 ms ago and the delay is 10000
    // ms, the timer is set for the remaining 6000 ms.
    if (m_lastAutosave.isValid() && m_lastAutosave.elapsed() < m_autosaveDelayMs) {
        m_autosaveTimer->start(int(m_autosaveDelayMs - m_lastAutosave.elapsed()));
        return;
    }
    // Both clocks are set before the writing, so a failed copy is not tried again at once; the
    // next noteChange starts a fresh wait.
    m_firstUnsavedChange.invalidate();
    m_lastAutosave.start();
    if (autosaveNow())
        emit autosaved();
}

namespace {

// The project writer as the autosave uses it: no window, no questions (the
// copy's own images are always replaced), messages only to the log.
class QuietDialogs : public dialogs::DialogService
{
public:
    // Collects what the writer would have shown; autosaveNow passes it on to the console
    // afterwards.
    QStringList messages;
    void showMessage(const QString &text, const QString &) override { messages.append(text); }
    // Questions are answered with Cancel and file or colour choices come back empty, so an
    // unattended save neither blocks nor picks something on the user's behalf.
    dialogs::Button askYesNoCancel(const QString &, const QString &) override { return dialogs::Button::Cancel; }
    dialogs::Button askOkCancel(const QString &, const QString &) override { return dialogs::Button::Cancel; }
    QString openFile(const dialogs::FileDialogOptions &) override { return QString(); }
    QString saveFile(const dialogs::FileDialogOptions &) override { return QString(); }
    std::optional<QColor> chooseColour(const QColor &) override { return std::nullopt; }
    int askOverwrite(const QString &) override { return dialogs::OverwriteYesToAll; }
    int mainVal() const override { return dialogs::OverwriteYesToAll; }
};

class QuietProjectHost : public ProjectHost
{
public:
    void printout(const QString &) override {}
    // The page size and thumbnail calls do nothing here, so a background save cannot alter the
    // menus or the page through its host.
    void runPageSizeItem(int) override {}
    void applyThumbSpecials() override {}
    dialogs::DialogService &dialogs() override { return quiet; }
    QuietDialogs quiet;
};

} // namespace

// Returns true when both the project copy and the note of its original path were written. Without
// a slot or without unsaved changes it does nothing and returns false.
bool EditorForm::autosaveNow()
{
    if (!m_autosave || !m_autosave->hasSlot() || !m_state.hasUnsavedChanges())
        return false;
    QuietProjectHost host;
    // A second writer on the same document and state as m_projectFiles, but with the quiet host,
    // so none of its messages can open a window.
    ProjectFiles writer(m_browser->document(), m_state, host, m_programFolder);
    bool written = false;
    try {
        // The writer replaces the copy only once the new one is complete.
        written = writer.saveProjectFile(m_autosave->copyPath()) && m_autosave->writeOriginalPath(m_state.projectPath);
    } catch (const browser::DocumentError &error) {
        host.quiet.messages.append(error.message());
    }
    for (const QString &message : std::as_const(host.quiet.messages))
        printout(QStringLiteral("Autosave: ") + message);
    return written;
}

void EditorForm::removeRecoveryCopy(bool withImages)
{
    if (m_autosave)
        m_autosave->removeCopy(withImages);
}

void EditorForm::showPageMenu(const QPoint &position)
{
    // The page offers the Edit menu as its context menu. The position arrives in browser
    // coordinates and a popup needs screen coordinates.
    m_editMenu->popup(m_browser->mapToGlobal(position));
}

void EditorForm::dropNewestActions(int count)
{
    for (int i = 0; i < count; ++i)
        m_history->dropNewest();
}

void EditorForm::clearEditor()
{
    // The namespace is needed here: without it the name would mean this member function.
    editor::clearEditor(*m_browser, m_programFolder);
    if (m_comforts)
        m_comforts->pageReplaced();
    // Key events reach the page through the view's focus proxy, which the
    // engine creates with the first page.
    if (QWidget *proxy = m_browser->focusProxy(); proxy && proxy != m_keyFilterTarget) {
        proxy->installEventFilter(this);
        m_keyFilterTarget = proxy;
    }
}

void EditorForm::setCaptionForProject()
{
    setWindowTitle(m_state.projectPath.isEmpty() ? kCaption : kCaption + QStringLiteral(" - ") + m_state.projectPath);
}

// --- Layout ---------------------------------------------------------------

void EditorForm::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    layoutBrowser();
}

void EditorForm::layoutBrowser()
{
    // The browser fills the window less a margin, and the grid layer follows
    // it less 21 pixels, as the page was written.
    const QRect area = centralWidget()->rect();
    const int left = m_browser->x();
    const int top = m_browser->y();
    // The browser's own position is the margin and is taken off on both sides: 8 pixels in a 1000
    // pixel wide area leave 984. In a window too small for a positive size the old size stays.
    const int width = area.width() - 2 * left;
    const int height = area.height() - 2 * top;
    if (width > 0)
        m_browser->resize(width, m_browser->height());
    if (height > 0)
        m_browser->resize(m_browser->width(), height);
    try {
        const browser::Element grid = m_browser->document().element(elementIds::grid);
        if (!m_browser->busy() && grid.exists()) {
            // Page pixels: a zoomed view shows fewer of them.
            const double zoom = m_browser->zoomFactor() > 0 ? m_browser->zoomFactor() : 1.0;
            grid.setStyles({{QStringLiteral("width"), QStringLiteral("%1px").arg(int(m_browser->width() / zoom) - 21)},
                            {QStringLiteral("height"), QStringLiteral("%1px").arg(int(m_browser->height() / zoom) - 21)}});
        }
    } catch (const browser::DocumentError &) {
        // No editor page yet.
    }
}

// --- View commands ----------------------------------------------------------

void EditorForm::applyPageSize(int index)
{
    // An index outside the list leaves both the page and the ticks as they are;
    // applyPageSizeForWidth passes on whatever its lookup gives.
    if (index < 0 || index >= pageSizes().size())
        return;
    setPageSizeForWidth(m_browser->document(), pageSizes().at(index).pageWidth);
    // Choosing a checkable item flips its tick, so picking the current size would untick it.
    // Setting the ticks of the whole list puts that right and leaves one ticked.
    for (int i = 0; i < m_pageSizeItems.size(); ++i)
        m_pageSizeItems.at(i)->setChecked(i == index);
}

// The menu's way to set a size. applyPageSize by itself does not mark the project as changed, so
// it also suits callers that are not making an edit.
void EditorForm::choosePageSize(int index)
{
    if (index < 0 || index >= pageSizes().size())
        return;
    // The page record keeps the size: a new one is a change to save.
    const QString before = m_browser->document().element(elementIds::pageSize).style(QStringLiteral("width"));
    applyPageSize(index);
    // Compares the width the page had with the new one as text, so choosing the current size again
    // leaves the project unmarked.
    if (before != QStringLiteral("%1px").arg(pageSizes().at(index).pageWidth))
        m_state.markChangedOutsideHistory();
}

void EditorForm::applyPageSizeForWidth(int width)
{
    applyPageSize(pageSizeIndexForWidth(width));
}

// The index must be 0, 1 or 2, as it is used on kGridImages without a check. The colour is a
// matter of view and does not mark the project as changed.
void EditorForm::applyGridColour(int index)
{
    m_browser->document().element(elementIds::grid).setStyle(
        QStringLiteral("backgroundImage"),
        QStringLiteral("url(%1/images/%2)")
            .arg(htmlStrings::programFolderUrl(m_programFolder), QLatin1String(kGridImages[index])));
    for (int i = 0; i < m_gridColourItems.size(); ++i)
        m_gridColourItems.at(i)->setChecked(i == index);
}

// Example: a ticked Grid item chosen from the menu is already unticked when its handler runs, so
// the opposite, ticked, is returned and the grid gets hidden. Called from other code the tick has
// not moved and is returned as it is.
bool EditorForm::tickBeforeCommand(QAction *item) const
{
    // The item has already flipped its tick when triggered from the menu;
    // what counts is the state before the command.
    return sender() == item ? !item->isChecked() : item->isChecked();
}

void EditorForm::toggleGrid()
{
    QAction *item = action(QStringLiteral("viewGrid"));
    const bool wasTicked = tickBeforeCommand(item);
    m_browser->document().element(elementIds::grid).setStyle(QStringLiteral("visibility"),
                                                            wasTicked ? QStringLiteral("hidden") : QStringLiteral("visible"));
    // Sets the tick for both ways of calling. setChecked does not emit triggered, so this does not
    // run the command again.
    item->setChecked(!wasTicked);
}

void EditorForm::toggleBrowserGuides()
{
    QAction *item = action(QStringLiteral("browserGuides"));
    const bool wasTicked = tickBeforeCommand(item);
    m_browser->document().element(elementIds::workArea).setStyle(QStringLiteral("visibility"),
                                                                wasTicked ? QStringLiteral("Hidden") : QStringLiteral("Visible"));
    item->setChecked(!wasTicked);
}

void EditorForm::unpopulateSelectMenu()
{
    const QList<QAction *> entries = m_selectMenu->actions();
    // Starts at 1 to spare the lasting first entry. The list is a copy, so removing entries from
    // the menu does not disturb the loop.
    for (int i = 1; i < entries.size(); ++i) {
        m_selectMenu->removeAction(entries.at(i));
        delete entries.at(i);
    }
    QAction *first = entries.value(0);
    first->setText(kNoFrames);
    first->setChecked(false);
    first->setEnabled(false);
}

// Rebuilds the menu from the ids now in the page, so it has to run after frames are added or a
// page is replaced. The entries come out unticked; tickSelectMenu sets the tick.
void EditorForm::populateSelectMenu()
{
    unpopulateSelectMenu();
    QAction *first = m_selectMenu->actions().value(0);
    first->setEnabled(true);
    int index = 0;
    for (const QString &id : m_browser->document().ids()) {
        if (!isFrameId(id))
            continue;
        QAction *entry = index == 0 ? first : m_selectMenu->addAction(QString());
        entry->setObjectName(QStringLiteral("menu_select"));
        entry->setCheckable(true);
        // The text is also the key: chooseSelectEntry turns it back into the frame id and
        // tickSelectMenu compares it with the selected frame's name.
        entry->setText(frameNameFromId(id));
        ++index;
    }
}

void EditorForm::chooseSelectEntry(QAction *entry)
{
    // The first entry is enabled even if the page has no frames, so the placeholder can arrive
    // here and is ignored.
    if (!entry || entry->text() == kNoFrames)
        return;
    const QString id = frameIdFromName(entry->text());
    // The menu can be older than the page. An entry whose frame has gone loses the tick that the
    // click gave it, and the selection stays as it was.
    if (!m_model->checkFrameExists(id)) {
        entry->setChecked(false);
        return;
    }
    // The page selects the frame first and m_state follows. If the state already holds this id,
    // the display is refreshed directly.
    m_browser->document().callFunction(QStringLiteral("selectFromVB"), id);
    if (id == m_state.selectedId)
        showSelection(id); // the menu has unticked the entry it ran
    else
        m_state.select(id);
}

void EditorForm::showSelection(const QString &id)
{
    // Ticking comes first because it unlocks the frame controls when it finds a matching entry; a
    // selection that is not a frame then locks them. The panels are filled after the lock is
    // settled.
    tickSelectMenu(id);
    if (!isFrameId(id))
        setFrameControlsLocked(true);
    displayProperties();
}

void EditorForm::tickSelectMenu(const QString &id)
{
    const QString name = frameNameFromId(id);
    bool found = false;
    for (QAction *entry : m_selectMenu->actions()) {
        const bool match = entry->text() == name;
        entry->setChecked(match);
        found |= match;
    }
    if (found)
        setFrameControlsLocked(false);
}

void EditorForm::populateButtonLibraryMenu()
{
    const QStringList libraries = generalFunctions::listSubfolders(m_programFolder + QStringLiteral("/images/buttons"))
                                      .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // Leaves the disabled placeholder as it is.
    if (libraries.isEmpty())
        return;
    QList<QAction *> entries = m_buttonLibraryMenu->actions();
    for (int i = 0; i < libraries.size(); ++i) {
        // Existing entries are reused in order, so the placeholder becomes the first library and
        // further ones are added behind it.
        QAction *entry = i < entries.size() ? entries.at(i) : addItem(m_buttonLibraryMenu, QString(), QStringLiteral("buttonsLib"));
        entry->setText(libraries.at(i));
        entry->setEnabled(true);
        const QString library = libraries.at(i);
        // A reused entry may still carry the handler of an earlier fill; without this one click
        // would run two choices.
        disconnect(entry, &QAction::triggered, this, nullptr);
        connect(entry, &QAction::triggered, this, command([this, library] { chooseButtonLibrary(library); }));
    }
}

void EditorForm::chooseButtonLibrary(const QString &library)
{
    // The project file keeps the library: another one is a change to save.
    if (library != m_state.buttonLibrary)
        m_state.markChangedOutsideHistory();
    // Set before the refresh, because refreshButtonFrames gets no argument and the model was built
    // on this same state. Choosing the current library again still refreshes the buttons but does
    // not mark a change.
    m_state.buttonLibrary = library;
    m_model->refreshButtonFrames();
    applyThumbSpecials();
}

void EditorForm::insertNewFrame()
{
    htmlStrings::FrameValues values;
    // The id comes from the state's own numbering, and the name made from it serves as the frame's
    // first text.
    values.id = m_state.nextUserFrameId();
    values.content = frameNameFromId(values.id);
    values.width = 300;
    values.height = 100;
    values.top = 20;
    values.left = 20;
    values.borderWidth = 1;
    values.borderColour = QStringLiteral("#000000");
    values.padding = QStringLiteral("5");
    values.fontFamily = QStringLiteral("Arial");
    values.fontWeight = QStringLiteral("normal");
    values.fontSize = 11;
    values.textColour = QStringLiteral("#000000");
    values.textDecoration = QStringLiteral("underline");
    values.backgroundColour = QStringLiteral("#ffffff");
    // One above the highest frame so far, so the new frame lies on top: with a highest order of 7
    // it gets 8.
    values.zIndex = m_model->highestFrameOrder() + 1;
    values.visibility = QStringLiteral("visible");
    values.overflow = QStringLiteral("hidden");
    m_browser->document().callFunction(QStringLiteral("createFrame"), htmlStrings::buildFrameMarkup(values));
    // The new id is in the page now; without a refill the frame could not be chosen or ticked in
    // the menu.
    populateSelectMenu();
}

void EditorForm::printout(const QString &text)
{
    // The console is made at the first message and is not shown by this, so logging does not bring
    // up a window by itself.
    if (!m_console) {
        m_console = new ConsoleWindow(nullptr);
        connect(m_console, &ConsoleWindow::closeRequested, this, command([this] { closeConsole(); }));
    }
    m_console->printout(text);
}

void EditorForm::toggleConsole()
{
    QAction *item = action(QStringLiteral("menuShowConsole"));
    const bool wasTicked = tickBeforeCommand(item);
    if (wasTicked) {
        // Hiding keeps the console and its text for the next time, while closeConsole discards
        // both.
        if (m_console)
            m_console->hide();
    } else {
        printout(QString()); // creates it on first use
        m_console->show();
    }
    item->setChecked(!wasTicked);
}

void EditorForm::closeConsole()
{
    // This runs from the console's own closeRequested signal, so it must not be deleted until that
    // call has returned. Clearing the pointer at once lets the next printout create a new one.
    if (m_console)
        m_console->deleteLater();
    m_console = nullptr;
    action(QStringLiteral("menuShowConsole"))->setChecked(false);
}

void EditorForm::showHelp()
{
    // Help pages ship as HTML beside the program.
    m_comforts->showHelp();
}

// --- Status texts and keys ----------------------------------------------------

void EditorForm::handleStatusText(const QString &text)
{
    // A status text that leads to a failing page call is reported like a failed menu command, and
    // a text arriving during another command counts as nested in it.
    runCommand([&] { m_statusHandler->handle(text); });
}

bool EditorForm::eventFilter(QObject *watched, QEvent *event)
{
    // Menu shortcuts win over the page: the engine would otherwise take
    // Ctrl+Z, Ctrl+C and the like as its own editing commands.
    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        const QKeySequence pressed(key->keyCombination());
        // Looks through the actions at each key press, so later additions and changes of the
        // enabled state count at once. A disabled item is passed over and its keys go to the page.
        for (QAction *item : findChildren<QAction *>()) {
            // Returning true keeps the event from the page without accepting it, so Qt goes on to
            // run the matching menu shortcut.
            if (item->isEnabled() && item->shortcuts().contains(pressed))
                return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

} // namespace lmf::editor
