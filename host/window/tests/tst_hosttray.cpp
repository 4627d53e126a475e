// The host window's tray icon under a real tray host: this program starts a
// private Xvfb and trayer (an XEmbed system tray) before its application
// object and ends both at its end. No session bus is reachable from here,
// so Qt docks its icon through the X11 tray protocol and never touches the
// user's bus.
#include "engineenvironment.h"
#include "hostwindow.h"
#include "kzapschemehandler.h"
#include "launchers.h"
#include "waits.h"

#include "archivetestutil.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QWindow>
#include <QProcess>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>
#include <QWebEngineProfile>

#include "toolcheck.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

using namespace lmf::host;
using lmf::archive::ContentArchive;
using lmf::archive::MemoryResources;
using lmf::archive::testing::buildArchive;

namespace {

// The tray host and the X server answer across processes: allow them time.
bool waitFor(const std::function<bool()> &condition)
{
    return QTest::qWaitFor(condition, 15000);
}

lmf::test::PrivateDisplay *g_desktop = nullptr;
// What keeps the tests from running: a missing program, or a start that failed.
QString g_missing;
QString g_failure;

const QUrl kStart("kzap://application.svr/resource/");

QIcon trayPicture()
{
    QPixmap pixmap(22, 22);
    pixmap.fill(Qt::darkCyan);
    QPainter painter(&pixmap);
    painter.fillRect(6, 6, 10, 10, Qt::yellow);
    return QIcon(pixmap);
}

class HostTrayTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (!g_missing.isEmpty() || !g_failure.isEmpty())
            return;
        s_resources = new MemoryResources(
            buildArchive({{"start.htm", "<html><head><title>Tray</title></head><body>tray</body></html>"}}, 0));
        s_archive = new ContentArchive;
        ASSERT_TRUE(s_archive->open(*s_resources));
        s_profile = new QWebEngineProfile;
        s_handler = new KzapSchemeHandler(*s_archive, {});
        s_handler->install(s_profile);
    }

    static void TearDownTestSuite()
    {
        delete s_handler;
        delete s_profile;
        delete s_archive;
        delete s_resources;
        s_handler = nullptr;
        s_profile = nullptr;
        s_archive = nullptr;
        s_resources = nullptr;
    }

    void SetUp() override
    {
        if (!g_missing.isEmpty())
            LMF_SKIP_FOR_MISSING_TOOL(qPrintable(g_missing + QStringLiteral(" not installed")));
        ASSERT_TRUE(g_failure.isEmpty()) << qPrintable(g_failure);
        ASSERT_TRUE(g_desktop->isRunning());
        // trayer announces its tray a moment after it starts.
        ASSERT_TRUE(waitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); }));
    }

    void TearDown() override
    {
        delete m_window;
        m_window = nullptr;
        QCoreApplication::processEvents();
    }

    HostWindow *makeWindow()
    {
        m_window = new HostWindow(kStart, false, s_profile);
        return m_window;
    }

    // The icon's own window, the one the tray host docks.
    static QWidget *iconWindow()
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget->inherits("QSystemTrayIconSys") && widget->isVisible())
                return widget;
        }
        return nullptr;
    }

    // True once the tray host has taken the icon's window in (reparented it
    // away from the root window).
    static bool dockedInTray(QWidget *icon)
    {
        auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
        if (!x11 || !icon)
            return false;
        xcb_connection_t *connection = x11->connection();
        const xcb_query_tree_cookie_t cookie = xcb_query_tree(connection, xcb_window_t(icon->winId()));
        xcb_query_tree_reply_t *reply = xcb_query_tree_reply(connection, cookie, nullptr);
        const bool docked = reply && reply->parent != reply->root;
        std::free(reply);
        return docked;
    }

    // Right-clicks the tray icon and clicks `text` in the menu that opens.
    static void chooseFromTrayMenu(QWidget *icon, HostWindow *w, const QString &text)
    {
        QTest::mouseClick(icon, Qt::RightButton, {}, QPoint(icon->width() / 2, icon->height() / 2));
        ASSERT_TRUE(waitFor([w] { return w->trayMenu()->isVisible(); }));
        QAction *chosen = nullptr;
        for (QAction *action : w->trayMenu()->actions()) {
            if (action->text() == text)
                chosen = action;
        }
        ASSERT_NE(chosen, nullptr) << qPrintable(text);
        QTest::mouseClick(w->trayMenu(), Qt::LeftButton, {}, w->trayMenu()->actionGeometry(chosen).center());
        ASSERT_TRUE(waitFor([w] { return !w->trayMenu()->isVisible(); }));
    }

    static inline MemoryResources *s_resources = nullptr;
    static inline ContentArchive *s_archive = nullptr;
    static inline QWebEngineProfile *s_profile = nullptr;
    static inline KzapSchemeHandler *s_handler = nullptr;
    HostWindow *m_window = nullptr;
};

TEST_F(HostTrayTest, CloseHidesIntoTheTrayWhoseMenuOpensAndEnds)
{
    HostWindow *w = makeWindow();
    ASSERT_TRUE(waitFor([w] { return w->isShown() && w->isVisible(); }));
    ASSERT_TRUE(w->enableTray(trayPicture(), QStringLiteral("Tray demo"), false));
    EXPECT_TRUE(w->trayActive());
    ASSERT_NE(w->trayIcon(), nullptr);
    EXPECT_EQ(w->trayIcon()->toolTip().toStdString(), "Tray demo");
    EXPECT_TRUE(w->isVisible()) << "not asked to hide";
    QWidget *icon = nullptr;
    ASSERT_TRUE(waitFor([&] { return (icon = iconWindow()) != nullptr && dockedInTray(icon); }))
        << "the tray host never took the icon in";

    // The close button hides the window; nothing ends.
    QSignalSpy exited(w, &HostWindow::exited);
    QSignalSpy lastClosed(qApp, &QGuiApplication::lastWindowClosed);
    w->close();
    ASSERT_TRUE(waitFor([w] { return !w->isVisible(); }));
    ASSERT_TRUE(lmf::test::settle());
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(exited.count(), 0);
    EXPECT_EQ(lastClosed.count(), 0) << "the application would have quit";
    EXPECT_TRUE(w->trayActive());

    ASSERT_NO_FATAL_FAILURE(chooseFromTrayMenu(icon, w, QStringLiteral("Open Window")));
    ASSERT_TRUE(waitFor([w] { return w->isVisible(); }));
    EXPECT_EQ(exited.count(), 0);

    // A left click on the icon opens the window as well.
    w->close();
    ASSERT_TRUE(waitFor([w] { return !w->isVisible(); }));
    QTest::mouseClick(icon, Qt::LeftButton, {}, QPoint(icon->width() / 2, icon->height() / 2));
    ASSERT_TRUE(waitFor([w] { return w->isVisible(); }));

    ASSERT_NO_FATAL_FAILURE(chooseFromTrayMenu(icon, w, QStringLiteral("Exit")));
    ASSERT_TRUE(waitFor([&] { return exited.count() == 1; }));
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->trayIcon(), nullptr) << "the icon leaves the tray at exit";
    EXPECT_FALSE(w->trayActive());
}

TEST_F(HostTrayTest, AskedToHideTheWindowWaitsInTheTrayAndWithoutItCloseEnds)
{
    HostWindow *w = makeWindow();
    ASSERT_TRUE(w->enableTray(trayPicture(), QStringLiteral("Hidden at start"), true));
    QSignalSpy shown(w, &HostWindow::shownChanged);
    ASSERT_TRUE(waitFor([&] { return w->isShown(); }));
    // The page has completed and its show has been handled; what that posted runs.
    ASSERT_TRUE(lmf::test::settle());
    EXPECT_FALSE(w->isVisible()) << "the tray keeps it hidden when the page completes";

    QWidget *icon = nullptr;
    ASSERT_TRUE(waitFor([&] { return (icon = iconWindow()) != nullptr && dockedInTray(icon); }));
    ASSERT_NO_FATAL_FAILURE(chooseFromTrayMenu(icon, w, QStringLiteral("Open Window")));
    ASSERT_TRUE(waitFor([w] { return w->isVisible(); }));

    // Asked to hide again while shown: it goes at once.
    ASSERT_TRUE(w->enableTray(trayPicture(), QStringLiteral("again"), true));
    ASSERT_TRUE(waitFor([w] { return !w->isVisible(); }));

    // Taking the icon away shows the window and makes the close button end it.
    EXPECT_FALSE(w->enableTray(QIcon(), QString(), false));
    EXPECT_EQ(w->trayIcon(), nullptr);
    ASSERT_TRUE(waitFor([w] { return w->isVisible(); }));
    QSignalSpy exited(w, &HostWindow::exited);
    w->close();
    ASSERT_TRUE(waitFor([&] { return exited.count() == 1; }));
    EXPECT_FALSE(w->isVisible());
}

// The frame window's id names a live X11 window after the window was made
// top-most (and back), which recreates its native window.
TEST_F(HostTrayTest, FrameWindowIdStaysLiveWhenMadeTopMost)
{
    HostWindow *w = makeWindow();
    ASSERT_TRUE(waitFor([w] { return w->isShown() && w->isVisible(); }));
    auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    ASSERT_NE(x11, nullptr);
    xcb_connection_t *connection = x11->connection();
    auto live = [connection](std::uint32_t id) {
        xcb_get_window_attributes_reply_t *reply =
            xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, id), nullptr);
        const bool viewable = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(reply);
        return viewable;
    };
    ASSERT_TRUE(waitFor([&] { return live(w->frameWindowId()); }));
    for (bool topMost : {true, false, true}) {
        SCOPED_TRACE(topMost);
        w->setTopMost(topMost);
        EXPECT_TRUE(waitFor([&] { return w->isVisible() && live(w->frameWindowId()); }))
            << "id " << w->frameWindowId() << ", the window's " << (w->windowHandle() ? w->windowHandle()->winId() : 0)
            << (w->windowHandle() && live(std::uint32_t(w->windowHandle()->winId())) ? " (live)" : "");
        EXPECT_EQ(bool(w->windowFlags() & Qt::WindowStaysOnTopHint), topMost);
    }
}

} // namespace

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    // A private X display with a tray host on it, for this process only.
    lmf::test::PrivateDisplay desktop({.trayHost = true});
    g_desktop = &desktop;
    g_missing = desktop.missingTools();
    if (g_missing.isEmpty() && !desktop.start())
        g_failure = desktop.error();
    if (g_missing.isEmpty() && g_failure.isEmpty())
        desktop.useInThisProcess();
    else
        qputenv("QT_QPA_PLATFORM", "offscreen");
    lmf::browser::prepareEngineEnvironment();
    KzapSchemeHandler::registerScheme();
    int result = 0;
    {
        QApplication app(argc, argv);
        result = RUN_ALL_TESTS();
    }
    g_desktop = nullptr;
    return result;
}
