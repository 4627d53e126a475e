#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

struct xcb_connection_t;

namespace lmf::hostsystem {

// Windows of other programs on an X11 display, through the window manager's
// standard properties. A window id is the X11 window id (it fits a 32-bit
// integer). Every member first checks that the id names an existing window;
// without a display every member reports failure (0, false, empty text).
//
// What maps onto X11:
// - the top-level windows are the window manager's client list
//   (_NET_CLIENT_LIST_STACKING, top-most first);
// - the foreground window is _NET_ACTIVE_WINDOW; the desktop window the root;
// - a window's text is _NET_WM_NAME, else WM_NAME; its class the class part
//   of WM_CLASS;
// - visible means mapped, or minimised (iconic), as on Windows;
// - enabled is the input hint of WM_HINTS: a disabled window asks the window
//   manager not to give it the keyboard focus (X11 has no more than that);
// - messages: WM_CLOSE (16) asks the window to close (WM_DELETE_WINDOW),
//   WM_GETTEXTLENGTH (14) answers the text's length, WM_GETTEXT (13) the
//   length that fits wParam characters with the terminating NUL, and
//   WM_SYSCOMMAND (274) with SC_CLOSE, SC_MINIMIZE, SC_MAXIMIZE or SC_RESTORE
//   acts as those commands; every other message answers 0.
class X11Windows
{
public:
    // Connects to the display named (empty: $DISPLAY).
    explicit X11Windows(const QByteArray &displayName = {});
    ~X11Windows();
    X11Windows(const X11Windows &) = delete;
    X11Windows &operator=(const X11Windows &) = delete;

    bool connected() const { return m_connection != nullptr; }

    int32_t desktopWindow();
    int32_t foregroundWindow();
    bool setForegroundWindow(int32_t window);
    int32_t sendMessage(int32_t window, int32_t message, int32_t wParam, int32_t lParam);
    bool postMessage(int32_t window, int32_t message, int32_t wParam, int32_t lParam);
    QString windowText(int32_t window);
    // -1 on success, 0 otherwise.
    int32_t setWindowText(int32_t window, const QString &text);
    // Enables when `enabled` is exactly -1 (true); true when the window was
    // disabled before.
    bool enableWindow(int32_t window, int32_t enabled);
    bool isWindowEnabled(int32_t window);
    // The Windows show commands (0 hide, 1/5/9/10 show, 2/6/7/11 minimise,
    // 3 maximise, 4/8 show without activating); true when the window was
    // visible before.
    bool showWindow(int32_t window, int32_t command);
    bool isWindowVisible(int32_t window);
    // The top-level window at that place (a negative index gives the first),
    // 0 past the last.
    int32_t enumWindow(int32_t index);
    // At most 511 characters.
    QString className(int32_t window);

    // The client list, top-most first (for tests and EnumWindow).
    std::vector<uint32_t> topLevelWindows();

private:
    bool exists(uint32_t window);
    uint32_t atom(const char *name);
    QByteArray property(uint32_t window, uint32_t property, uint32_t type);
    std::vector<uint32_t> windowList(uint32_t window, uint32_t property);
    void sendToRoot(uint32_t window, uint32_t type, uint32_t d0, uint32_t d1 = 0, uint32_t d2 = 0);
    bool closeWindow(uint32_t window);
    void setMaximised(uint32_t window, bool maximised);
    void flush();

    xcb_connection_t *m_connection = nullptr;
    uint32_t m_root = 0;
};

// The process's connection to $DISPLAY, made on first use.
X11Windows &x11Windows();

} // namespace lmf::hostsystem
