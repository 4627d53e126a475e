// Windows of another program under a private Xvfb with openbox, both started
// and stopped here. The other program is a second X11 connection that makes
// a window the way an application does.

#include "launchers.h"
#include "qstringprinter.h"
#include "toolcheck.h"
#include "waits.h"
#include "x11windows.h"

#include "externals.h"

#include <QDir>
#include <QElapsedTimer>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>

using namespace lmf::hostsystem;

namespace {

using lmf::test::waitFor;

// The "other program": one top-level window with a name, a class and the
// close protocol.
class TestClient
{
public:
    explicit TestClient(const QByteArray &display)
    {
        m_connection = xcb_connect(display.constData(), nullptr);
        if (xcb_connection_has_error(m_connection))
            return;
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_window = xcb_generate_id(m_connection);
        // Structure events tell the client when the window manager has
        // really mapped its window.
        const uint32_t values[] = {screen->white_pixel, XCB_EVENT_MASK_STRUCTURE_NOTIFY};
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, 10, 10, 200, 100, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK,
                          values);
        const char name[] = "Test Window";
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                            sizeof name - 1, name);
        const char cls[] = "lmftest\0LmfTest";
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                            sizeof cls, cls);
        m_protocols = intern("WM_PROTOCOLS");
        m_delete = intern("WM_DELETE_WINDOW");
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_window, m_protocols, XCB_ATOM_ATOM, 32, 1, &m_delete);
        xcb_map_window(m_connection, m_window);
        xcb_flush(m_connection);
    }
    ~TestClient()
    {
        if (m_connection)
            xcb_disconnect(m_connection);
    }
    uint32_t window() const { return m_window; }

    // True once the window was asked to close.
    bool closeRequested()
    {
        pump();
        return m_closeRequested;
    }

    // True while the window is mapped, as its own map and unmap notifications
    // report it (a window manager lists a window before it maps it).
    bool mapped()
    {
        pump();
        return m_mapped;
    }

    // Like mapped(), but a window still unmapped after a while asks for its
    // map again: a map request that reaches openbox while it is still taking
    // over the screen can be dropped, and an application would not wait
    // forever either. The server's own map state settles it.
    bool mappedAskingAgain()
    {
        if (mapped())
            return true;
        if (!m_sinceAsked.isValid())
            m_sinceAsked.start();
        if (m_sinceAsked.elapsed() < 2000)
            return false;
        m_sinceAsked.restart();
        auto *attributes =
            xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, m_window), nullptr);
        const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(attributes);
        if (viewable)
            return m_mapped = true;
        xcb_map_window(m_connection, m_window);
        xcb_flush(m_connection);
        return false;
    }

private:
    void pump()
    {
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
            switch (event->response_type & 0x7f) {
            case XCB_CLIENT_MESSAGE: {
                auto *message = reinterpret_cast<xcb_client_message_event_t *>(event);
                if (message->type == m_protocols && message->data.data32[0] == m_delete)
                    m_closeRequested = true;
                break;
            }
            case XCB_MAP_NOTIFY:
                m_mapped = true;
                break;
            case XCB_UNMAP_NOTIFY:
                m_mapped = false;
                break;
            default:
                break;
            }
            std::free(event);
        }
    }

    uint32_t intern(const char *name)
    {
        auto *r = xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name),
                                        nullptr);
        const uint32_t atom = r ? r->atom : 0;
        std::free(r);
        return atom;
    }

    xcb_connection_t *m_connection = nullptr;
    uint32_t m_window = 0;
    uint32_t m_protocols = 0;
    uint32_t m_delete = 0;
    bool m_closeRequested = false;
    bool m_mapped = false;
    QElapsedTimer m_sinceAsked;
};

class X11WindowsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_desktop = new lmf::test::PrivateDisplay({.windowManager = true});
        if (!s_desktop->missingTools().isEmpty() || !s_desktop->start())
            return;
        s_display = s_desktop->display();
        // The script members use the program's own connection, made from
        // DISPLAY on first use.
        qputenv("DISPLAY", s_display);
    }
    static void TearDownTestSuite()
    {
        delete s_desktop;
        s_desktop = nullptr;
    }
    void SetUp() override
    {
        if (const QString missing = s_desktop->missingTools(); !missing.isEmpty())
            LMF_SKIP_FOR_MISSING_TOOL(missing.toStdString() + " not installed");
        ASSERT_FALSE(s_display.isEmpty()) << s_desktop->error().toStdString();
        m_windows = std::make_unique<X11Windows>(s_display);
        ASSERT_TRUE(m_windows->connected());
        // The window manager is ready once it names itself on the root.
        ASSERT_TRUE(waitFor([&] { return managerReady(); }, 30000));
    }
    bool managerReady()
    {
        xcb_connection_t *c = xcb_connect(s_display.constData(), nullptr);
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        const char name[] = "_NET_SUPPORTING_WM_CHECK";
        auto *atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr);
        auto *prop = xcb_get_property_reply(c, xcb_get_property(c, 0, screen->root, atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr);
        bool ready = prop && xcb_get_property_value_length(prop) == 4;
        std::free(prop);
        std::free(atom);
        // The check window comes early in the manager's start; the client
        // list (empty at first) is written once it manages windows.
        const char list[] = "_NET_CLIENT_LIST";
        atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof list - 1, list), nullptr);
        prop = xcb_get_property_reply(c, xcb_get_property(c, 0, screen->root, atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr);
        ready = ready && prop && prop->type == XCB_ATOM_WINDOW;
        std::free(prop);
        std::free(atom);
        xcb_disconnect(c);
        return ready;
    }
    bool listed(uint32_t window)
    {
        for (uint32_t w : m_windows->topLevelWindows()) {
            if (w == window)
                return true;
        }
        return false;
    }

    static QByteArray s_display;
    static lmf::test::PrivateDisplay *s_desktop;
    std::unique_ptr<X11Windows> m_windows;
};

QByteArray X11WindowsTest::s_display;
lmf::test::PrivateDisplay *X11WindowsTest::s_desktop = nullptr;

TEST_F(X11WindowsTest, AnotherProgramsWindow)
{
    ASSERT_TRUE(waitFor([&] { return managerReady(); }));
    TestClient client(s_display);
    const int32_t w = int32_t(client.window());
    ASSERT_TRUE(waitFor([&] { return listed(client.window()); }));
    // Listed is not yet shown: the members below see the window once the
    // window manager has mapped it.
    ASSERT_TRUE(waitFor([&] { return client.mappedAskingAgain(); }, 30000))
        << "the window manager did not map the window within 30 s";

    EXPECT_NE(m_windows->desktopWindow(), 0);
    EXPECT_EQ(m_windows->enumWindow(0), w); // the newest window is on top
    EXPECT_EQ(m_windows->enumWindow(-5), w);
    EXPECT_EQ(m_windows->enumWindow(1000), 0);
    EXPECT_EQ(m_windows->windowText(w), QStringLiteral("Test Window"));
    EXPECT_EQ(m_windows->className(w), QStringLiteral("LmfTest"));
    EXPECT_EQ(m_windows->sendMessage(w, 0x000E, 0, 0), 11);   // WM_GETTEXTLENGTH
    EXPECT_EQ(m_windows->sendMessage(w, 0x000D, 5, 0), 4);    // WM_GETTEXT into 5 characters
    EXPECT_EQ(m_windows->sendMessage(w, 0x0400, 1, 2), 0);    // a message without meaning here

    EXPECT_EQ(m_windows->setWindowText(w, QStringLiteral("Renamed \u00e9")), -1);
    EXPECT_EQ(m_windows->windowText(w), QStringLiteral("Renamed \u00e9"));

    EXPECT_TRUE(m_windows->isWindowVisible(w));
    EXPECT_TRUE(m_windows->isWindowEnabled(w));
    EXPECT_FALSE(m_windows->enableWindow(w, 0)); // was enabled
    EXPECT_FALSE(m_windows->isWindowEnabled(w));
    EXPECT_TRUE(m_windows->enableWindow(w, 1));  // only -1 enables
    EXPECT_FALSE(m_windows->isWindowEnabled(w));
    EXPECT_TRUE(m_windows->enableWindow(w, -1));
    EXPECT_TRUE(m_windows->isWindowEnabled(w));

    EXPECT_TRUE(m_windows->setForegroundWindow(w));
    EXPECT_TRUE(waitFor([&] { return m_windows->foregroundWindow() == w; }));

    EXPECT_TRUE(m_windows->showWindow(w, 0)); // visible before
    EXPECT_TRUE(waitFor([&] { return !m_windows->isWindowVisible(w); }));
    EXPECT_FALSE(m_windows->showWindow(w, 5));
    EXPECT_TRUE(waitFor([&] { return m_windows->isWindowVisible(w); }));
    EXPECT_TRUE(m_windows->showWindow(w, 6)); // minimised still counts as visible
    EXPECT_TRUE(waitFor([&] { return m_windows->foregroundWindow() != w; }));
    EXPECT_TRUE(m_windows->isWindowVisible(w));

    EXPECT_TRUE(m_windows->postMessage(w, 0x0010, 0, 0)); // WM_CLOSE
    EXPECT_TRUE(waitFor([&] { return client.closeRequested(); }));
}

// Scripts pass any value: only true (-1) enables, 1 is not true here.
TEST_F(X11WindowsTest, EnableWindowFromScriptsEnablesOnlyForTrue)
{
    TestClient client(s_display);
    const int32_t w = int32_t(client.window());
    ASSERT_TRUE(waitFor([&] { return listed(client.window()); }));
    auto external = std::make_shared<lmf::externals::Externals>();
    struct Case
    {
        lmf::automation::Variant enabled;
        bool enables;
    };
    const Case cases[] = {
        {lmf::automation::Variant(true), true},           {lmf::automation::Variant(int32_t(-1)), true},
        {lmf::automation::Variant(int32_t(1)), false},    {lmf::automation::Variant(int32_t(2)), false},
        {lmf::automation::Variant(false), false},         {lmf::automation::Variant(QStringLiteral("-1")), true},
        {lmf::automation::Variant(QStringLiteral("1")), false},
    };
    for (const Case &c : cases) {
        // Start from the other state so that every case is a change. The
        // member writes over its own connection, so the change is awaited.
        m_windows->enableWindow(w, c.enables ? 0 : -1);
        ASSERT_TRUE(waitFor([&] { return m_windows->isWindowEnabled(w) == !c.enables; }));
        auto result = external->call(QStringLiteral("EnableWindow"), {lmf::automation::Variant(w), c.enabled});
        ASSERT_TRUE(result.ok()) << c.enabled.debugText().toStdString();
        EXPECT_TRUE(waitFor([&] { return m_windows->isWindowEnabled(w) == c.enables; }, 3000))
            << c.enabled.debugText().toStdString();
    }
}

TEST_F(X11WindowsTest, IdsThatNameNothingFail)
{
    const int32_t nothing = 0x7ffffff0;
    EXPECT_FALSE(m_windows->setForegroundWindow(nothing));
    EXPECT_EQ(m_windows->sendMessage(nothing, 0x000E, 0, 0), 0);
    EXPECT_FALSE(m_windows->postMessage(nothing, 0x0010, 0, 0));
    EXPECT_TRUE(m_windows->windowText(nothing).isNull());
    EXPECT_EQ(m_windows->setWindowText(nothing, QStringLiteral("x")), 0);
    EXPECT_FALSE(m_windows->enableWindow(nothing, -1));
    EXPECT_FALSE(m_windows->isWindowEnabled(nothing));
    EXPECT_FALSE(m_windows->showWindow(nothing, 5));
    EXPECT_FALSE(m_windows->isWindowVisible(0));
    EXPECT_TRUE(m_windows->className(nothing).isNull());
}

TEST(X11WindowsWithoutDisplay, EveryMemberFails)
{
    X11Windows windows("unix:/nonexistent/display:9");
    EXPECT_FALSE(windows.connected());
    EXPECT_EQ(windows.desktopWindow(), 0);
    EXPECT_EQ(windows.foregroundWindow(), 0);
    EXPECT_EQ(windows.enumWindow(0), 0);
    EXPECT_TRUE(windows.windowText(1).isNull());
    EXPECT_EQ(windows.setWindowText(1, QStringLiteral("x")), 0);
    EXPECT_FALSE(windows.showWindow(1, 5));
    EXPECT_FALSE(windows.isWindowVisible(1));
    EXPECT_EQ(windows.sendMessage(1, 0x10, 0, 0), 0);
}

} // namespace
