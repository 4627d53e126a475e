#include "editorform.h"

#include "consolewindow.h"
#include "editcommands.h"
#include "editorpage.h"
#include "exportcommand.h"
#include "generalfunctions.h"
#include "htmlstrings.h"
#include "keycommands.h"
#include "projectfiles.h"
#include "propertypanels.h"
#include "textpanel.h"
#include "framepanel.h"
#include "qtdialogservice.h"
#include "undohistory.h"
#include "webbrowser.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenuBar>
#include <QUrl>

namespace lmf::editor {

namespace {

const QString kCaption = QStringLiteral("Lumaform Template Editor");
const QString kNoFrames = QStringLiteral("No Frames To Select");
const QString kNoLibraries = QStringLiteral("No Buttons Libraries Installed");
const char *const kGridImages[] = {"grid.gif", "gridWhite.gif", "gridBlack.gif"};

// The window is laid out the way the original one was, in twips.
int twipsX(int twips) { return generalFunctions::twipsToPixelsX(twips); }
int twipsY(int twips) { return generalFunctions::twipsToPixelsY(twips); }

} // namespace

EditorForm::EditorForm(const QString &programFolder, dialogs::DialogService *dialogService, QWidget *parent)
    : QMainWindow(parent), m_programFolder(QDir::cleanPath(programFolder))
{
    setObjectName(QStringLiteral("EditorForm"));
    if (!dialogService) {
        m_ownDialogs = std::make_unique<dialogs::QtDialogService>(this);
        dialogService = m_ownDialogs.get();
    }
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

    buildMenus();
    resize(twipsX(14865), twipsY(9570));

    m_history = std::make_unique<UndoHistory>(m_state, [this](bool enabled) { setUndoEnabled(enabled); });
    m_panels = std::make_unique<PropertyPanels>(*this, *m_history, this);
    m_editCommands = std::make_unique<EditCommands>(*this, *m_panels, *m_history, m_clipboard);
    m_projectFiles = std::make_unique<ProjectFiles>(m_browser->document(), m_state, *this, m_programFolder);
    m_export = std::make_unique<ExportCommand>(*this);

    connect(action(QStringLiteral("menu_undo")), &QAction::triggered, this, [this] { m_editCommands->undo(); });
    connect(action(QStringLiteral("menu_cut")), &QAction::triggered, this, [this] { m_editCommands->cut(); });
    connect(action(QStringLiteral("menu_copy")), &QAction::triggered, this, [this] { m_editCommands->copy(); });
    connect(action(QStringLiteral("menu_paste")), &QAction::triggered, this, [this] { m_editCommands->paste(); });
    connect(action(QStringLiteral("menu_paste_special")), &QAction::triggered, this,
            [this] { m_editCommands->pasteSpecial(); });
    connect(action(QStringLiteral("export_css")), &QAction::triggered, this, [this] { m_export->exportTemplate(); });
    connect(action(QStringLiteral("openTextProperties")), &QAction::triggered, this, &EditorForm::toggleTextPanel);
    connect(action(QStringLiteral("openFrameProperties")), &QAction::triggered, this, &EditorForm::toggleFramePanel);
    // A panel closed with its close box unticks its menu item.
    connect(m_panels->textPanel(), &ToolPanel::closed, this,
            [this] { action(QStringLiteral("openTextProperties"))->setChecked(false); });
    connect(m_panels->framePanel(), &ToolPanel::closed, this,
            [this] { action(QStringLiteral("openFrameProperties"))->setChecked(false); });
}

browser::Document &EditorForm::document()
{
    return m_browser->document();
}

EditorForm::~EditorForm()
{
    if (m_console)
        delete m_console.data();
}

QAction *EditorForm::action(const QString &objectName) const
{
    return findChild<QAction *>(objectName);
}

QAction *EditorForm::addItem(QMenu *menu, const QString &caption, const QString &name, const QKeySequence &shortcut)
{
    QAction *item = menu->addAction(caption);
    if (!name.isEmpty())
        item->setObjectName(name);
    if (!shortcut.isEmpty())
        item->setShortcut(shortcut);
    return item;
}

void EditorForm::buildMenus()
{
    QMenu *file = menuBar()->addMenu(QStringLiteral("File"));
    connect(addItem(file, QStringLiteral("New Project"), QStringLiteral("new_template_proj")),
            &QAction::triggered, this, &EditorForm::newProject);
    connect(addItem(file, QStringLiteral("Open Project..."), QStringLiteral("open_template_proj_menu"),
                    QKeySequence(Qt::CTRL | Qt::Key_O)),
            &QAction::triggered, this, &EditorForm::openProject);
    file->addSeparator();
    connect(addItem(file, QStringLiteral("Save Project"), QStringLiteral("file_save"), QKeySequence(Qt::CTRL | Qt::Key_S)),
            &QAction::triggered, this, &EditorForm::saveProject);
    connect(addItem(file, QStringLiteral("Save Project As..."), QStringLiteral("file_save_as")),
            &QAction::triggered, this, &EditorForm::saveProjectAs);
    file->addSeparator();
    addItem(file, QStringLiteral("Import Template CSS"), QStringLiteral("importCss"))->setVisible(false);
    addItem(file, QStringLiteral("Export Template"), QStringLiteral("export_css"));
    file->addSeparator();
    m_buttonLibraryMenu = file->addMenu(QStringLiteral("Button Library"));
    m_buttonLibraryMenu->setObjectName(QStringLiteral("buttonLibraryMenu"));
    QAction *noLibrary = addItem(m_buttonLibraryMenu, kNoLibraries, QStringLiteral("buttonsLib"));
    noLibrary->setEnabled(false);
    file->addSeparator();
    connect(addItem(file, QStringLiteral("Quit"), QStringLiteral("quit"), QKeySequence(Qt::CTRL | Qt::Key_Q)),
            &QAction::triggered, this, &EditorForm::quit);

    QMenu *edit = menuBar()->addMenu(QStringLiteral("Edit"));
    QAction *insert = addItem(edit, QStringLiteral("Insert New Frame"), QStringLiteral("insertFrame"));
    insert->setVisible(false);
    connect(insert, &QAction::triggered, this, &EditorForm::insertNewFrame);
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
    QAction *firstEntry = addItem(m_selectMenu, kNoFrames, QStringLiteral("menu_select"));
    firstEntry->setCheckable(true);
    firstEntry->setEnabled(false);
    connect(m_selectMenu, &QMenu::triggered, this, &EditorForm::chooseSelectEntry);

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
    connect(grid, &QAction::triggered, this, &EditorForm::toggleGrid);
    QMenu *gridColour = view->addMenu(QStringLiteral("Grid Color"));
    const QStringList colours = {QStringLiteral("Grey"), QStringLiteral("White"), QStringLiteral("Black")};
    for (int i = 0; i < colours.size(); ++i) {
        QAction *item = addItem(gridColour, colours.at(i), QStringLiteral("gridColor%1").arg(colours.at(i)));
        item->setCheckable(true);
        connect(item, &QAction::triggered, this, [this, i] { applyGridColour(i); });
        m_gridColourItems.append(item);
    }
    addItem(view, QStringLiteral("Snap to Grid"), QStringLiteral("snapToGrid"))->setVisible(false);
    addItem(view, QStringLiteral("Preview"), QStringLiteral("preview"))->setVisible(false);
    view->addSeparator();
    QMenu *pageSize = view->addMenu(QStringLiteral("Page Size"));
    for (int i = 0; i < pageSizes().size(); ++i) {
        QAction *item = addItem(pageSize, QLatin1String(pageSizes().at(i).caption), QStringLiteral("pageSize%1").arg(i));
        item->setCheckable(true);
        connect(item, &QAction::triggered, this, [this, i] { applyPageSize(i); });
        m_pageSizeItems.append(item);
    }
    QAction *guides = addItem(view, QStringLiteral("Browser Guides"), QStringLiteral("browserGuides"));
    guides->setCheckable(true);
    guides->setChecked(true);
    connect(guides, &QAction::triggered, this, &EditorForm::toggleBrowserGuides);
    QAction *showConsole = addItem(view, QStringLiteral("Show Console"), QStringLiteral("menuShowConsole"));
    showConsole->setCheckable(true);
    showConsole->setVisible(false);
    connect(showConsole, &QAction::triggered, this, &EditorForm::toggleConsole);

    QMenu *help = menuBar()->addMenu(QStringLiteral("Help"));
    connect(addItem(help, QStringLiteral("Template Developer Help"), QStringLiteral("menuHelp")),
            &QAction::triggered, this, &EditorForm::showHelp);
    addItem(help, QStringLiteral("About Template Developer"), QStringLiteral("menuAbout"));
}

void EditorForm::startUp(const QString &commandLine)
{
    m_state.buttonLibrary = QStringLiteral("black_glass");
    m_state.userFrameCount = 8;
    m_panels->showPanels();
    populateButtonLibraryMenu();
    unpopulateSelectMenu();
    const QString path = QString(commandLine).trimmed().remove(QLatin1Char('"'));
    if (!path.isEmpty()) {
        clearEditor();
        setWindowTitle(kCaption);
        m_state.actionCount = 0;
        m_state.projectPath = path;
        const bool complete = loadProject(path);
        populateSelectMenu();
        if (complete)
            setCaptionForProject();
        else
            m_state.projectPath.clear(); // a later Save must not overwrite the file with a partial page
    } else {
        newProject();
    }
    m_browser->waitUntilReady();
    setFrameControlsLocked(false);
    m_state.selectedId = elementIds::bodyId;
    applyGridColour(0);
}

void EditorForm::clearEditor()
{
    editor::clearEditor(*m_browser, m_programFolder);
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
    const int width = area.width() - 2 * left;
    const int height = area.height() - 2 * top;
    if (width > 0)
        m_browser->resize(width, m_browser->height());
    if (height > 0)
        m_browser->resize(m_browser->width(), height);
    try {
        const browser::Element grid = m_browser->document().element(elementIds::grid);
        if (!m_browser->busy() && grid.exists()) {
            grid.setStyles({{QStringLiteral("width"), QStringLiteral("%1px").arg(m_browser->width() - 21)},
                            {QStringLiteral("height"), QStringLiteral("%1px").arg(m_browser->height() - 21)}});
        }
    } catch (const browser::DocumentError &) {
        // No editor page yet.
    }
}

// --- View commands ----------------------------------------------------------

void EditorForm::applyPageSize(int index)
{
    if (index < 0 || index >= pageSizes().size())
        return;
    const PageSize &size = pageSizes().at(index);
    browser::Document &doc = m_browser->document();
    doc.element(elementIds::pageSize).setStyles({{QStringLiteral("width"), size.pageWidth},
                                                 {QStringLiteral("height"), size.pageHeight}});
    doc.element(elementIds::workArea).setStyles({{QStringLiteral("width"), size.areaWidth},
                                                 {QStringLiteral("height"), size.areaHeight}});
    for (int i = 0; i < m_pageSizeItems.size(); ++i)
        m_pageSizeItems.at(i)->setChecked(i == index);
}

void EditorForm::applyPageSizeForWidth(int width)
{
    applyPageSize(pageSizeIndexForWidth(width));
}

void EditorForm::applyGridColour(int index)
{
    m_browser->document().element(elementIds::grid).setStyle(
        QStringLiteral("backgroundImage"),
        QStringLiteral("url(%1/images/%2)").arg(m_programFolder, QLatin1String(kGridImages[index])));
    for (int i = 0; i < m_gridColourItems.size(); ++i)
        m_gridColourItems.at(i)->setChecked(i == index);
}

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
    for (int i = 1; i < entries.size(); ++i) {
        m_selectMenu->removeAction(entries.at(i));
        delete entries.at(i);
    }
    QAction *first = entries.value(0);
    first->setText(kNoFrames);
    first->setChecked(false);
    first->setEnabled(false);
}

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
        entry->setText(frameNameFromId(id));
        ++index;
    }
}

void EditorForm::chooseSelectEntry(QAction *entry)
{
    if (!entry || entry->text() == kNoFrames)
        return;
    m_state.selectedId = kFrameIdPrefix + QString(entry->text()).replace(QLatin1Char(' '), QLatin1Char('_'));
    if (!m_model->checkFrameExists(m_state.selectedId)) {
        entry->setChecked(false);
        return;
    }
    m_browser->document().callFunction(QStringLiteral("selectFromVB"), m_state.selectedId);
    for (QAction *other : m_selectMenu->actions())
        other->setChecked(other == entry);
    setFrameControlsLocked(false);
    displayProperties();
}

void EditorForm::tickSelectMenu(const QString &id)
{
    const QString name = QString(id).replace(QLatin1Char('_'), QLatin1Char(' ')).remove(kFrameIdPrefix);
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
    if (libraries.isEmpty())
        return;
    QList<QAction *> entries = m_buttonLibraryMenu->actions();
    for (int i = 0; i < libraries.size(); ++i) {
        QAction *entry = i < entries.size() ? entries.at(i) : addItem(m_buttonLibraryMenu, QString(), QStringLiteral("buttonsLib"));
        entry->setText(libraries.at(i));
        entry->setEnabled(true);
        const QString library = libraries.at(i);
        disconnect(entry, &QAction::triggered, this, nullptr);
        connect(entry, &QAction::triggered, this, [this, library] { chooseButtonLibrary(library); });
    }
}

void EditorForm::chooseButtonLibrary(const QString &library)
{
    m_state.buttonLibrary = library;
    m_model->refreshButtonFrames();
    applyThumbSpecials();
}

void EditorForm::insertNewFrame()
{
    htmlStrings::FrameValues values;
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
    values.zIndex = m_model->highestFrameOrder() + 1;
    values.visibility = QStringLiteral("visible");
    values.overflow = QStringLiteral("hidden");
    m_browser->document().callFunction(QStringLiteral("createFrame"), htmlStrings::buildFrameMarkup(values));
    populateSelectMenu();
}

void EditorForm::printout(const QString &text)
{
    if (!m_console) {
        m_console = new ConsoleWindow(nullptr);
        connect(m_console, &ConsoleWindow::closeRequested, this, &EditorForm::closeConsole);
    }
    m_console->printout(text);
}

void EditorForm::toggleConsole()
{
    QAction *item = action(QStringLiteral("menuShowConsole"));
    const bool wasTicked = tickBeforeCommand(item);
    if (wasTicked) {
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
    if (m_console)
        m_console->deleteLater();
    m_console = nullptr;
    action(QStringLiteral("menuShowConsole"))->setChecked(false);
}

void EditorForm::showHelp()
{
    // Help pages ship as HTML beside the program; errors are ignored.
    QDesktopServices::openUrl(QUrl::fromLocalFile(m_programFolder + QStringLiteral("/help/index.html")));
}

// --- Status texts and keys ----------------------------------------------------

void EditorForm::handleStatusText(const QString &text)
{
    m_statusHandler->handle(text);
}

bool EditorForm::eventFilter(QObject *watched, QEvent *event)
{
    // Menu shortcuts win over the page: the engine would otherwise take
    // Ctrl+Z, Ctrl+C and the like as its own editing commands.
    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        const QKeySequence pressed(key->keyCombination());
        for (QAction *item : findChildren<QAction *>()) {
            if (!item->shortcut().isEmpty() && item->shortcut() == pressed && item->isEnabled())
                return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

} // namespace lmf::editor
