/*
 * Runs one browser window from its template layout to its exit, with title and status text
 * following the page. A window that is not modeless stays hidden until a load finishes or the show
 * timer fires, whichever comes first; a modeless one counts as shown from the start. Exit is
 * queued and takes two passes: the first hides the window and unloads the page, the second closes
 * it. The flags m_shown, m_leaving and m_exiting record this progress and keep late timers and
 * signals from acting twice.
 */
#include "hostwindow.h"

#include "contextmenukind.h"
#include "dialogservice.h"
#include "dialogunits.h"
#include "hostpage.h"
#include "hostsettings.h"
#include "hostview.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QShortcut>
#include <QSystemTrayIcon>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <QWindow>

#include <algorithm>
#include <limits>

namespace lmf::host {

namespace {

std::function<void(HostWindow &)> &windowCreatedHook()
{
    static std::function<void(HostWindow &)> hook;
    return hook;
}

} // namespace

// The hook serves the whole process and reaches only windows made after this call; an empty
// function removes it.
void HostWindow::setWindowCreatedHook(std::function<void(HostWindow &)> hook)
{
    windowCreatedHook() = std::move(hook);
}

HostWindow::HostWindow(const QUrl &startUrl, bool modeless, QWebEngineProfile *profile, QWidget *parent)
    : QWidget(parent, Qt::Window), m_profile(profile), m_modeless(modeless)
{
    setWindowTitle(QStringLiteral("KZA"));
    setWindowIcon(QApplication::windowIcon());

    // The template's layout in this window font's pixels.
    const DialogUnits units(font());
    const QRect statusRect = units.rect(hostTemplate::kStatusLine.x(), hostTemplate::kStatusLine.y(),
                                        hostTemplate::kStatusLine.width(), hostTemplate::kStatusLine.height());
    const QRect browserRect = units.rect(hostTemplate::kBrowserArea.x(), hostTemplate::kBrowserArea.y(),
                                         hostTemplate::kBrowserArea.width(), hostTemplate::kBrowserArea.height());
    resize(units.x(hostTemplate::kWidth), units.y(hostTemplate::kHeight));

    m_statusLine = new QLabel(this);
    m_statusLine->setObjectName(QStringLiteral("statusLine"));
    m_statusLine->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_statusLine->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_statusLine->setTextFormat(Qt::PlainText);
    m_statusLine->setGeometry(statusRect);
    m_statusLine->setContextMenuPolicy(Qt::CustomContextMenu);

    // "About Corvalin": the window manager owns the window menu here, so the
    // command lives in the status line's menu and the tray menu.
    m_aboutAction = new QAction(QStringLiteral("&About Corvalin"), this);
    connect(m_aboutAction, &QAction::triggered, this, &HostWindow::showAbout);
    m_statusMenu = new QMenu(this);
    m_statusMenu->addAction(m_aboutAction);
    connect(m_statusLine, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { m_statusMenu->popup(m_statusLine->mapToGlobal(at)); });

    // Menu 134.
    m_trayMenu = new QMenu(this);
    m_trayMenu->addAction(QStringLiteral("Open Window"), this, &HostWindow::openWindow);
    m_trayMenu->addAction(QStringLiteral("Exit"), this, &HostWindow::exit);
    m_aboutSeparator = m_trayMenu->addSeparator();
    m_trayMenu->addAction(m_aboutAction);

    // The template ends the browser at 233 units and starts the status line at 235. The pixels
    // between them are kept for every later layout: with a vertical base unit of 16, 470 - 466 =
    // 4.
    m_statusGap = statusRect.top() - (browserRect.top() + browserRect.height());

    m_page = new HostPage(profile, this);
    m_browser = new HostView(this);
    m_browser->setObjectName(QStringLiteral("browser"));
    m_browser->setPage(m_page);
    m_browser->setGeometry(browserRect);
    m_browser->setMenuFilter([this](int kind) { return contextMenuAllowed(m_allowedMenus, kind); });

    connect(m_page, &browser::WebPage::statusTextChanged, this, &HostWindow::setStatusText);
    connect(m_page, &QWebEnginePage::titleChanged, this, &HostWindow::setTitle);
    connect(m_page, &QWebEnginePage::loadFinished, this, &HostWindow::handleDocumentComplete);
    connect(m_page, &HostPage::windowCallRequested, this, &HostWindow::handleWindowCall);
    // A foreign page in a window it opened closes it the engine's way.
    connect(m_page, &QWebEnginePage::windowCloseRequested, this, [this] {
        // A window that is not modeless ignores the engine's request; the host's own content
        // closes it through handleWindowCall().
        if (m_modeless)
            exit();
    });
    m_page->setNewWindowFactory([this](QWebEnginePage::WebWindowType) { return openNewWindow(); });
    connect(m_page, &QWebEnginePage::urlChanged, this, [this](const QUrl &url) {
        // This is the address a crashed page is loaded from again, so the blank page of the exit
        // must not replace it.
        if (!url.isEmpty() && !m_leaving)
            m_lastUrl = url;
    });
    connect(m_page, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status) { handlePageEnded(int(status)); });

    auto *help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    help->setContext(Qt::WindowShortcut);
    connect(help, &QShortcut::activated, this, &HostWindow::showHelp);
    if (HostSettings::devToolsWindowEnabled()) {
        auto *tools = new QShortcut(QKeySequence(Qt::Key_F12), this);
        tools->setContext(Qt::WindowShortcut);
        connect(tools, &QShortcut::activated, this, &HostWindow::showDevTools);
    }

    m_showTimer.setSingleShot(true);
    connect(&m_showTimer, &QTimer::timeout, this, &HostWindow::handleShow);

    // Called when the children and connections exist but before the first navigation, so what the
    // hook sets up is in place for the start document.
    if (windowCreatedHook())
        windowCreatedHook()(*this);

    if (m_modeless) {
        // Whoever opens a modeless window shows it, so handleShow() must find nothing left to do
        // when the first load finishes.
        m_shown = true;
    } else {
        if (startUrl.isValid())
            m_page->navigate(startUrl);
        // The window appears after this delay even when the start page is slow or there is no
        // valid address to load.
        m_showTimer.start(kShowDelayMs);
    }
}

HostWindow::~HostWindow()
{
    // The tools window has no parent that would delete it, and it goes before the page it
    // inspects.
    delete m_devTools;
    removeTrayIcon();
    // The page goes before the view's profile questions come up.
    if (m_browser)
        m_browser->setPage(nullptr);
    delete m_page;
    m_page = nullptr;
}

QString HostWindow::statusText() const
{
    return m_statusLine->text();
}

bool HostWindow::resizeClientTo(int width, int height)
{
    if (width < 0 || height < 0 || !m_browser)
        return false;
    int clientHeight = height;
    // The size asked for is the browser's, so the status line is added: height 300 with a gap of 4
    // and a line of 22 makes 326. Full screen does not matter here, because setClientSize() ends
    // it and the line returns.
    if (m_statusVisible)
        clientHeight += m_statusGap + m_statusLine->height();
    setClientSize(width, clientHeight);
    layoutChildren();
    return true;
}

void HostWindow::showStatusLine(bool show)
{
    m_statusVisible = show;
    // The wish is stored apart from what is seen: in full screen the line stays hidden, and
    // changeEvent() brings it back afterwards.
    m_statusLine->setVisible(show && !m_fullScreen);
    layoutChildren();
}

void HostWindow::fullScreenClient()
{
    // Before the first show the request is only noted; handleShow() then carries it out instead of
    // centring the window.
    if (m_shown && isVisible())
        applyFullScreen();
    else
        m_fullScreenPending = true;
}

void HostWindow::centre()
{
    const QScreen *where = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!where)
        return;
    const QRect frame = frameGeometry();
    const QRect desktop = where->availableGeometry();
    // The last term is the distance between pos() and the frame's corner, and is zero where the
    // two agree.
    move(desktop.center() - QPoint(frame.width() / 2, frame.height() / 2) + (pos() - frame.topLeft()));
}

bool HostWindow::enableTray(const QIcon &icon, const QString &tip, bool hide)
{
    if (icon.isNull() || m_tray) {
        removeTrayIcon();
        if (icon.isNull()) {
            // Without a tray icon a hidden window would have no way back for the user, so it is
            // opened.
            if (!isVisible())
                openWindow();
            return false;
        }
    }
    m_hideWithTray = false;
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        m_trayActive = false;
        return false;
    }
    m_tray = new QSystemTrayIcon(icon, this);
    m_tray->setToolTip(tip.left(kMaxTrayTip));
    m_tray->setContextMenu(m_trayMenu);
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            openWindow();
    });
    m_tray->show();
    m_trayActive = true;
    if (hide) {
        // handleShow() reads this too, so a window that gets its tray icon before the first show
        // stays hidden.
        m_hideWithTray = true;
        if (isVisible())
            QWidget::hide();
    }
    return true;
}

void HostWindow::removeAboutCommand()
{
    // Queued, because deleting the action must not happen inside a signal that the action itself
    // may be sending.
    QMetaObject::invokeMethod(this, &HostWindow::handleRemoveAbout, Qt::QueuedConnection);
}

void HostWindow::exit()
{
    // Queued, so that a caller such as the page's own prompt returns before the page is unloaded.
    // handleExit() drops repeated requests.
    QMetaObject::invokeMethod(this, &HostWindow::handleExit, Qt::QueuedConnection);
}

void HostWindow::moveTo(int x, int y)
{
    move(x, y);
}

void HostWindow::moveBy(int dx, int dy)
{
    move(pos() + QPoint(dx, dy));
}

void HostWindow::resizeTo(int width, int height)
{
    if (width <= 0 || height <= 0)
        return;
    // Here the size is that of the whole window, frame included, unlike resizeClientTo(). With a
    // frame 2 pixels wider than the client area, 800 gives a client width of 798.
    const QSize extra = frameExtra();
    setClientSize(std::max(1, width - extra.width()), std::max(1, height - extra.height()));
}

void HostWindow::resizeBy(int dw, int dh)
{
    const QSize outer = frameGeometry().size();
    // Summed wide: a page's huge step must not wrap round.
    auto sum = [](int a, int b) { return int(std::clamp<qint64>(qint64(a) + b, 0, std::numeric_limits<int>::max())); };
    // A step below zero is held at 0, which resizeTo() ignores: -700 on a width of 600 changes
    // neither width nor height.
    resizeTo(sum(outer.width(), dw), sum(outer.height(), dh));
}

void HostWindow::setStatusText(const QString &text)
{
    m_statusLine->setText(text);
}

void HostWindow::setTitle(const QString &text)
{
    setWindowTitle(text);
}

bool HostWindow::allowResize(bool allow)
{
    if (allow == m_resizable)
        return false;
    m_resizable = allow;
    // Read before the flags change, because setWindowFlag() hides a visible window and it must
    // then be shown again.
    const bool wasVisible = isVisible();
    if (allow) {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    } else {
        setFixedSize(size());
    }
    setWindowFlag(Qt::WindowMinMaxButtonsHint, allow);
    if (wasVisible)
        QWidget::show();
    return true;
}

void HostWindow::setTopMost(bool topMost)
{
    const bool wasVisible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, topMost);
    if (wasVisible)
        QWidget::show();
}

std::uint32_t HostWindow::frameWindowId() const
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return 0;
    // The native window's id as it is now: making the window top-most
    // recreates it, and the widget's own id is not updated then.
    if (const QWindow *native = windowHandle())
        return std::uint32_t(native->winId());
    // winId() creates the native window when there is none yet, which is why the const has to be
    // cast away.
    return std::uint32_t(const_cast<HostWindow *>(this)->winId());
}

void HostWindow::setHelpDocument(const QString &document)
{
    HostSettings::setHelpDocument(document);
}

QPoint HostWindow::browserOffsetInFrame() const
{
    if (!m_browser)
        return {};
    return m_browser->mapToGlobal(QPoint(0, 0)) - frameGeometry().topLeft();
}

bool HostWindow::setFrameRegion(const QRegion &region)
{
    // Frame coordinates to client coordinates.
    const QPoint client = mapToGlobal(QPoint(0, 0)) - frameGeometry().topLeft();
    // With the client area at (1, 30) in the frame, the frame point (11, 50) becomes (10, 20). An
    // empty region is refused and an earlier mask stays.
    const QRegion mask = region.translated(-client);
    if (mask.isEmpty())
        return false;
    setMask(mask);
    update();
    return true;
}

QWebEngineView *HostWindow::browserView()
{
    return m_browser;
}

void HostWindow::openWindow()
{
    // showNormal() would also end a full-screen or maximised state, so a window that is already on
    // screen is only raised.
    if (!isVisible() || isMinimized())
        showNormal();
    raise();
    activateWindow();
    update();
}

void HostWindow::showHelp()
{
    const QString document = HostSettings::helpDocument();
    if (!document.isEmpty() && !HostSettings::openDocument(document))
        reportMissingHelp(document);
}

void HostWindow::showDevTools()
{
    // Made on first use and kept when closed, so the next F12 shows the same window again.
    if (!m_devTools) {
        m_devTools = new QWebEngineView;
        m_devTools->setAttribute(Qt::WA_DeleteOnClose, false);
        m_devTools->setWindowTitle(QStringLiteral("Developer tools - %1").arg(windowTitle()));
        auto *toolsPage = new QWebEnginePage(m_profile, m_devTools);
        m_devTools->setPage(toolsPage);
        m_page->setDevToolsPage(toolsPage);
        m_devTools->resize(900, 600);
    }
    m_devTools->show();
    m_devTools->raise();
}

QWidget *HostWindow::devToolsWindow() const
{
    return m_devTools.data();
}

void HostWindow::showAbout()
{
    if (!HostSettings::openDocument(HostSettings::aboutUrl()))
        reportMissingHelp(HostSettings::aboutUrl());
}

void HostWindow::reportMissingHelp(const QString &document)
{
    const QString text = QStringLiteral("No help is installed: %1 is in none of %2.")
                             .arg(document, HostSettings::helpFolders().join(QStringLiteral(", ")));
    setStatusText(text);
    // The dialog service is optional; the status line carries the text either way.
    if (m_dialogs)
        m_dialogs->showMessage(text);
}

void HostWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutChildren();
}

void HostWindow::closeEvent(QCloseEvent *event)
{
    // A close is let through only in the second pass of handleExit(). Any other one hides the
    // window in the tray or starts the exit, whose own close() comes back here with the flag set.
    if (m_exiting) {
        event->accept();
        return;
    }
    event->ignore();
    if (m_trayActive)
        QWidget::hide();
    else
        exit();
}

void HostWindow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) {
        // Read back from the window, since the user or the window manager can end full screen
        // without any call here.
        m_fullScreen = windowState() & Qt::WindowFullScreen;
        m_statusLine->setVisible(m_statusVisible && !m_fullScreen);
        layoutChildren();
    }
}

void HostWindow::handleDocumentComplete()
{
    // Posted, as the browser's event handler must return first.
    QMetaObject::invokeMethod(this, &HostWindow::handleShow, Qt::QueuedConnection);
}

void HostWindow::handleShow()
{
    m_showTimer.stop();
    // The timer and each finished load both lead here, and the first wins. The blank page loaded
    // during the exit also finishes a load, which must not bring the window back.
    if (m_shown || m_leaving || m_exiting)
        return;
    m_shown = true;
    emit shownChanged();
    // The window counts as shown although the tray holds it; openWindow() brings it up later.
    if (m_trayActive && m_hideWithTray)
        return;
    if (!isVisible()) {
        QWidget::show();
        repaint();
        if (m_fullScreenPending) {
            m_fullScreenPending = false;
            applyFullScreen();
        } else {
            centre();
        }
    }
}

void HostWindow::handleExit()
{
    if (m_exiting || m_leaving)
        return;
    // The first pass ends here. leavePageThenExit() calls this method again with m_pageLeft set,
    // and that pass goes on to close the window.
    if (m_page && !m_pageLeft) {
        leavePageThenExit();
        return;
    }
    // Must be set before close(), because closeEvent() refuses the event otherwise.
    m_exiting = true;
    removeTrayIcon();
    m_showTimer.stop();
    close();
    emit exited();
    // Posted, so that this method and the receivers of exited() finish before the object goes.
    // Other windows are left to whoever made them.
    if (m_modeless)
        deleteLater();
}

// The page gets to save its state as a browser tab would when closed: the
// window goes at once, and a blank page replaces the document so that its
// beforeunload, visibilitychange, pagehide and unload handlers run (they
// cannot keep it). A page that does not let go is left after the limit.
void HostWindow::leavePageThenExit()
{
    m_leaving = true;
    m_showTimer.stop();
    QWidget::hide();
    m_page->setLeaving(true);
    // Both the blank page and the time limit call this, and the flag lets only the first one
    // through to handleExit().
    auto finish = [this] {
        if (!m_leaving)
            return;
        m_leaving = false;
        m_pageLeft = true;
        handleExit();
    };
    connect(
        m_page, &QWebEnginePage::loadFinished, this,
        [this, finish](bool) {
            // A load that was already under way may finish first, so only an address with the
            // about scheme ends the wait.
            if (m_page->url().scheme() == QLatin1String("about"))
                finish();
        },
        Qt::QueuedConnection);
    QTimer::singleShot(kLeaveLimitMs, this, finish);
    // Started last, when the connection and the time limit that wait for it are in place.
    m_page->load(QUrl(QStringLiteral("about:blank")));
}

void HostWindow::handleRemoveAbout()
{
    if (!m_aboutAction)
        return;
    // Deleting the action takes it out of the status line's menu and the tray menu alike. The null
    // pointer makes a second request do nothing.
    delete m_aboutAction;
    m_aboutAction = nullptr;
    delete m_aboutSeparator;
    m_aboutSeparator = nullptr;
}

void HostWindow::handleWindowCall(const QString &name, int a, int b)
{
    if (name == QLatin1String("close"))
        exit();
    else if (name == QLatin1String("moveTo"))
        moveTo(a, b);
    else if (name == QLatin1String("moveBy"))
        moveBy(a, b);
    else if (name == QLatin1String("resizeTo"))
        resizeTo(a, b);
    else if (name == QLatin1String("resizeBy"))
        resizeBy(a, b);
}

void HostWindow::layoutChildren()
{
    // A minimised window keeps the last geometry of its children until it is restored.
    if (m_statusGap == 0 || isMinimized() || !m_browser)
        return;
    const QRect client = rect();
    if (m_statusVisible && !m_fullScreen) {
        const int h = m_statusLine->height();
        m_statusLine->setGeometry(0, client.height() - h, client.width(), h);
        // A client height of 492 with a line of 22 and a gap of 4 leaves 466 for the browser. In a
        // window too low for both, the browser's height stops at 0 instead of going negative.
        m_browser->setGeometry(0, 0, client.width(), std::max(0, client.height() - h - m_statusGap));
    } else {
        m_browser->setGeometry(client);
    }
    update();
}

void HostWindow::applyFullScreen()
{
    // The browser covers the whole screen through the desktop's own full
    // screen state: window managers here keep frames from moving off-screen.
    m_fullScreen = true;
    m_statusLine->hide();
    setWindowState(windowState() | Qt::WindowFullScreen);
    layoutChildren();
}

QSize HostWindow::maximumClientSize()
{
    // A window larger than the screens can show only costs memory: the
    // backing store of 40000 x 40000 pixels is 6.4 GB.
    QSize desktop(kFallbackDesktopWidth, kFallbackDesktopHeight);
    // The virtual size spans all screens of the desktop; the fallback serves when there is no
    // screen or it reports no size.
    if (const QScreen *screen = QGuiApplication::primaryScreen(); screen && !screen->virtualSize().isEmpty())
        desktop = screen->virtualSize();
    return desktop * kMaxDesktopMultiple;
}

void HostWindow::setClientSize(int width, int height)
{
    const QSize most = maximumClientSize();
    width = std::clamp(width, 1, most.width());
    height = std::clamp(height, 1, most.height());
    // Full screen dictates the window's size, so it ends before a new one is set.
    if (m_fullScreen)
        setWindowState(windowState() & ~Qt::WindowFullScreen);
    // A window that may not be resized has equal minimum and maximum sizes, which would hold
    // resize() to the old size; setFixedSize() moves both limits.
    if (m_resizable)
        resize(width, height);
    else
        setFixedSize(width, height);
}

QSize HostWindow::frameExtra() const
{
    return frameGeometry().size() - size();
}

QWebEnginePage *HostWindow::openNewWindow()
{
    // No start address is given, because the engine loads the requested one into the page returned
    // here.
    auto *window = new HostWindow(QUrl(), true, m_profile);
    // close() must not delete the window: handleExit() still uses it afterwards and posts the
    // deletion itself.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->QWidget::show();
    window->centre();
    window->activateWindow();
    emit newWindowOpened(window);
    return window->page();
}

void HostWindow::handlePageEnded(int status)
{
    if (status == QWebEnginePage::NormalTerminationStatus || m_exiting || m_leaving)
        return;
    // One clock serves all windows and starts at the first crash. Only differences between its
    // readings are used.
    static const QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    const qint64 now = clock.elapsed();
    m_crashTimes.append(now);
    // Crashes older than the span are dropped, so those that lie far apart never add up to the
    // limit.
    while (!m_crashTimes.isEmpty() && now - m_crashTimes.first() > kCrashSpanMs)
        m_crashTimes.removeFirst();
    // At the limit the page is left as it is, which ends a loop of loading and crashing.
    if (m_crashTimes.size() >= kMaxCrashes) {
        m_pageFailed = true;
        setStatusText(QString::fromLatin1(kCrashFailedText));
        return;
    }
    setStatusText(QString::fromLatin1(kCrashReloadText));
    // Not inside the engine's signal: the page loads once it has returned.
    const QUrl address = m_lastUrl;
    QMetaObject::invokeMethod(
        this,
        [this, address] {
            // Tested again at delivery, since the exit may have come between the crash and this
            // queued call.
            if (!m_exiting && address.isValid())
                m_page->load(address);
        },
        Qt::QueuedConnection);
}

void HostWindow::removeTrayIcon()
{
    if (m_tray) {
        m_tray->hide();
        // The menu belongs to the window and serves the next tray icon, so it is detached before
        // this one is deleted.
        m_tray->setContextMenu(nullptr);
        delete m_tray;
        m_tray = nullptr;
    }
    m_trayActive = false;
}

} // namespace lmf::host
