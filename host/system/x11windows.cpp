/*
 * Offers window operations with Win32-style numbers on top of X11, turning them into property
 * reads and writes and into client messages. Members that take a window id first ask exists(),
 * which also rejects a null connection; the helpers below them use the connection unchecked and
 * must come after such a guard. Reads wait for the server's reply, while most changes are only
 * requests that the window manager or the other program carries out later, so a caller has to poll
 * for the effect. Requests are buffered, and the member that starts a change flushes it.
 * x11Windows() shares one connection across the program.
 */
#include "x11windows.h"

#include <QList>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

namespace lmf::hostsystem {

namespace {

// Win32 message numbers, followed by the commands that WmSysCommand carries in its wParam.
constexpr int32_t WmGetText = 0x000D;
constexpr int32_t WmGetTextLength = 0x000E;
constexpr int32_t WmClose = 0x0010;
constexpr int32_t WmSysCommand = 0x0112;
constexpr int32_t ScMinimize = 0xF020;
constexpr int32_t ScMaximize = 0xF030;
constexpr int32_t ScClose = 0xF060;
constexpr int32_t ScRestore = 0xF120;

// Used in two ways: as the value of a window's WM_STATE property and as the state asked for in a
// WM_CHANGE_STATE message.
constexpr uint32_t IconicState = 3;
constexpr uint32_t InputHint = 1; // WM_HINTS flags bit for the input field

// XCB allocates replies and errors with malloc and leaves them to the caller, so the deleter must
// be free and not delete.
template<typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template<typename T>
Reply<T> reply(T *raw)
{
    return Reply<T>(raw, &std::free);
}

} // namespace

X11Windows::X11Windows(const QByteArray &displayName)
{
    int screen = 0;
    // A null name makes XCB read DISPLAY. The screen number comes from the name too: ":0.1" gives
    // 1.
    xcb_connection_t *connection = xcb_connect(displayName.isEmpty() ? nullptr : displayName.constData(), &screen);
    if (!connection || xcb_connection_has_error(connection)) {
        // xcb_connect returns an object even when it fails, and that object still has to be
        // released.
        if (connection)
            xcb_disconnect(connection);
        return;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screen && it.rem; ++i)
        xcb_screen_next(&it);
    // Nothing remains when the display has fewer screens than the name asks for; it.data must not
    // be read then.
    if (!it.rem) {
        xcb_disconnect(connection);
        return;
    }
    // Set last, so a member that finds a connection can also rely on m_root.
    m_connection = connection;
    m_root = it.data->root;
}

X11Windows::~X11Windows()
{
    if (m_connection)
        xcb_disconnect(m_connection);
}

uint32_t X11Windows::atom(const char *name)
{
    // The 0 asks the server to create the atom if it is new, so NONE means the request failed.
    // Nothing is cached, and each call costs a round trip.
    auto r = reply(xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name),
                                         nullptr));
    return r ? r->atom : uint32_t(XCB_ATOM_NONE);
}

// Asks the server each time, since another program can destroy its window at any moment. A true
// answer can therefore be out of date by the next request, and later replies still need their own
// null checks.
bool X11Windows::exists(uint32_t window)
{
    if (!m_connection || window == 0)
        return false;
    auto r = reply(xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, window), nullptr));
    return r != nullptr;
}

// Returns a null array when the property is missing or the request fails, but an empty, non-null
// one when it is present with no data or has another type. windowText() relies on that difference.
QByteArray X11Windows::property(uint32_t window, uint32_t prop, uint32_t type)
{
    // The length limit counts 32-bit units, so 1 << 20 allows 4 MiB.
    auto r = reply(xcb_get_property_reply(m_connection, xcb_get_property(m_connection, 0, window, prop, type, 0, 1 << 20),
                                          nullptr));
    if (!r || r->type == XCB_ATOM_NONE)
        return QByteArray();
    const int length = xcb_get_property_value_length(r.get());
    return QByteArray(static_cast<const char *>(xcb_get_property_value(r.get())), length);
}

std::vector<uint32_t> X11Windows::windowList(uint32_t window, uint32_t prop)
{
    const QByteArray data = property(window, prop, XCB_ATOM_WINDOW);
    // Four bytes make one id, so 12 bytes give three. Bytes left over at the end are dropped.
    std::vector<uint32_t> ids(size_t(data.size()) / 4);
    if (!ids.empty())
        std::memcpy(ids.data(), data.constData(), ids.size() * 4);
    return ids;
}

void X11Windows::flush()
{
    xcb_flush(m_connection);
}

namespace {

// A 32-bit client message about `window`.
xcb_client_message_event_t clientMessage(uint32_t window, uint32_t type, uint32_t d0, uint32_t d1, uint32_t d2 = 0)
{
    xcb_client_message_event_t event;
    // Clears the data words that are not set below, so no stray memory goes out with the event.
    std::memset(&event, 0, sizeof event);
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = type;
    event.data.data32[0] = d0;
    event.data.data32[1] = d1;
    event.data.data32[2] = d2;
    return event;
}

} // namespace

void X11Windows::sendToRoot(uint32_t window, uint32_t type, uint32_t d0, uint32_t d1, uint32_t d2)
{
    const xcb_client_message_event_t event = clientMessage(window, type, d0, d1, d2);
    // The event goes to the root but names the window it is about. These two masks are the ones a
    // window manager listens with. Nothing is flushed here; the caller does that.
    xcb_send_event(m_connection, 0, m_root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&event));
}

// Tries the window manager's stacking list, then its plain client list, then the root's children.
// All are read back to front: {A, B, C} becomes {C, B, A}, so index 0 of enumWindow() is C.
std::vector<uint32_t> X11Windows::topLevelWindows()
{
    if (!m_connection)
        return {};
    std::vector<uint32_t> list = windowList(m_root, atom("_NET_CLIENT_LIST_STACKING"));
    if (list.empty())
        list = windowList(m_root, atom("_NET_CLIENT_LIST"));
    if (list.empty()) {
        // No window manager: the root's mapped children.
        auto tree = reply(xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_root), nullptr));
        if (tree) {
            const xcb_window_t *children = xcb_query_tree_children(tree.get());
            for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i)
                list.push_back(children[i]);
        }
    }
    // Stacking order is bottom first; the enumeration starts at the top.
    return std::vector<uint32_t>(list.rbegin(), list.rend());
}

int32_t X11Windows::desktopWindow()
{
    return m_connection ? int32_t(m_root) : 0;
}

int32_t X11Windows::foregroundWindow()
{
    if (!m_connection)
        return 0;
    const std::vector<uint32_t> active = windowList(m_root, atom("_NET_ACTIVE_WINDOW"));
    // Gives 0 both when the property is missing and when the window manager has stored 0 for no
    // active window.
    return active.empty() ? 0 : int32_t(active.front());
}

bool X11Windows::setForegroundWindow(int32_t window)
{
    if (!exists(uint32_t(window)))
        return false;
    // Source 2: a request on the user's behalf, which window managers honour.
    sendToRoot(uint32_t(window), atom("_NET_ACTIVE_WINDOW"), 2, XCB_CURRENT_TIME, 0);
    flush();
    // True means the request was sent. The window becomes the foreground one later, if the window
    // manager agrees.
    return true;
}

// Asks for a close and never forces one: a window that lists WM_DELETE_WINDOW gets the message
// itself, and for others the window manager is asked. The result is true either way, and the
// program may keep its window open.
bool X11Windows::closeWindow(uint32_t window)
{
    const uint32_t protocols = atom("WM_PROTOCOLS");
    const uint32_t deleteWindow = atom("WM_DELETE_WINDOW");
    const QByteArray list = property(window, protocols, XCB_ATOM_ATOM);
    bool supported = false;
    for (int i = 0; i + 4 <= list.size(); i += 4) {
        uint32_t a;
        std::memcpy(&a, list.constData() + i, 4);
        supported = supported || a == deleteWindow;
    }
    if (supported) {
        const xcb_client_message_event_t event = clientMessage(window, protocols, deleteWindow, XCB_CURRENT_TIME);
        // With no event mask the server delivers the event to the client that created the window.
        xcb_send_event(m_connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&event));
    } else {
        // The window manager's close request, as its close button does.
        sendToRoot(window, atom("_NET_CLOSE_WINDOW"), XCB_CURRENT_TIME, 2);
    }
    flush();
    return true;
}

void X11Windows::setMaximised(uint32_t window, bool maximised)
{
    // The first word is 1 to add and 0 to remove. Both directions go in one message, so the window
    // manager can change them together.
    sendToRoot(window, atom("_NET_WM_STATE"), maximised ? 1 : 0, atom("_NET_WM_STATE_MAXIMIZED_VERT"),
               atom("_NET_WM_STATE_MAXIMIZED_HORZ"));
}

int32_t X11Windows::sendMessage(int32_t window, int32_t message, int32_t wParam, int32_t)
{
    if (!exists(uint32_t(window)))
        return 0;
    switch (message) {
    case WmClose:
        closeWindow(uint32_t(window));
        return 0;
    case WmGetTextLength:
        return int32_t(windowText(window).size());
    case WmGetText:
        // wParam counts the terminating null, as in Win32: for "Test Window" and 5 the result is
        // min(11, 4) = 4. Only the count comes back, not the text.
        return wParam <= 0 ? 0 : int32_t(std::min<qsizetype>(windowText(window).size(), wParam - 1));
    case WmSysCommand:
        // The low four bits are not part of the command: 0xF063 is masked to 0xF060, which is
        // ScClose.
        switch (wParam & 0xFFF0) {
        case ScClose:
            closeWindow(uint32_t(window));
            break;
        case ScMinimize:
            showWindow(window, 6);
            break;
        case ScMaximize:
            showWindow(window, 3);
            break;
        case ScRestore:
            showWindow(window, 9);
            break;
        default:
            break;
        }
        return 0;
    default:
        return 0;
    }
}

bool X11Windows::postMessage(int32_t window, int32_t message, int32_t wParam, int32_t lParam)
{
    if (!exists(uint32_t(window)))
        return false;
    // Handled at once, not queued. The message's own result is dropped, and true only says that
    // the window existed.
    sendMessage(window, message, wParam, lParam);
    return true;
}

QString X11Windows::windowText(int32_t window)
{
    if (!exists(uint32_t(window)))
        return QString();
    const QByteArray name = property(uint32_t(window), atom("_NET_WM_NAME"), atom("UTF8_STRING"));
    // Tests for null, not empty: a window that sets an empty _NET_WM_NAME has an empty title, and
    // the older name is not consulted.
    if (!name.isNull())
        return QString::fromUtf8(name);
    // Any type is accepted because the older name may be stored in several encodings; the type in
    // the reply then selects how it is decoded.
    auto r = reply(xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, uint32_t(window), XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 16),
        nullptr));
    if (!r || r->type == XCB_ATOM_NONE)
        return QStringLiteral("");
    const QByteArray value(static_cast<const char *>(xcb_get_property_value(r.get())),
                           xcb_get_property_value_length(r.get()));
    return r->type == XCB_ATOM_STRING ? QString::fromLatin1(value) : QString::fromUtf8(value);
}

int32_t X11Windows::setWindowText(int32_t window, const QString &text)
{
    if (!exists(uint32_t(window)))
        return 0;
    const QByteArray utf8 = text.toUtf8();
    const uint32_t utf8String = atom("UTF8_STRING");
    // Both names are written so that programs reading either one see the same title. The checked
    // form lets a window that vanishes in between be reported as a failure.
    xcb_void_cookie_t a = xcb_change_property_checked(m_connection, XCB_PROP_MODE_REPLACE, uint32_t(window),
                                                      atom("_NET_WM_NAME"), utf8String, 8, uint32_t(utf8.size()),
                                                      utf8.constData());
    xcb_void_cookie_t b = xcb_change_property_checked(m_connection, XCB_PROP_MODE_REPLACE, uint32_t(window),
                                                      XCB_ATOM_WM_NAME, utf8String, 8, uint32_t(utf8.size()),
                                                      utf8.constData());
    // Waits for the server's verdict, which also sends the requests, so no flush() is needed.
    // Success is -1, the Win32 style of true.
    auto errorA = reply(xcb_request_check(m_connection, a));
    auto errorB = reply(xcb_request_check(m_connection, b));
    return errorA || errorB ? 0 : -1;
}

bool X11Windows::isWindowEnabled(int32_t window)
{
    if (!exists(uint32_t(window)))
        return false;
    const QByteArray hints = property(uint32_t(window), XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS);
    // Without the first two fields there is no input hint, and such a window counts as enabled.
    if (hints.size() < 8)
        return true;
    uint32_t fields[2];
    std::memcpy(fields, hints.constData(), 8);
    // Disabled only when the flag is set and the input field is 0: flags 1 and input 0 is
    // disabled, flags 0 is enabled whatever the field holds.
    return !(fields[0] & InputHint) || fields[1] != 0;
}

bool X11Windows::enableWindow(int32_t window, int32_t enabled)
{
    if (!exists(uint32_t(window)))
        return false;
    // Read before the write below, since the result describes the state before the call.
    const bool wasDisabled = !isWindowEnabled(window);
    QByteArray hints = property(uint32_t(window), XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS);
    // The other hints are kept as they were and only missing fields are filled with zeros: 8 bytes
    // gain 28 more.
    if (hints.size() < 36)
        hints.append(QByteArray(36 - hints.size(), '\0')); // nine 32-bit fields
    uint32_t fields[2];
    std::memcpy(fields, hints.constData(), 8);
    fields[0] |= InputHint;
    // Only -1 enables. Any other value, 1 included, disables the window.
    fields[1] = enabled == -1 ? 1 : 0;
    std::memcpy(hints.data(), fields, 8);
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, uint32_t(window), XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32,
                        uint32_t(hints.size() / 4), hints.constData());
    flush();
    return wasDisabled;
}

bool X11Windows::isWindowVisible(int32_t window)
{
    if (!exists(uint32_t(window)))
        return false;
    auto attributes = reply(
        xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, uint32_t(window)), nullptr));
    // Also true for a window that is mapped inside an unmapped parent.
    if (attributes && attributes->map_state != XCB_MAP_STATE_UNMAPPED)
        return true;
    // A minimised window is usually unmapped, so its WM_STATE decides: iconic still counts as
    // visible, hidden does not. The property's type is the same atom as its name.
    const uint32_t wmState = atom("WM_STATE");
    const QByteArray state = property(uint32_t(window), wmState, wmState);
    if (state.size() < 4)
        return false;
    uint32_t value;
    std::memcpy(&value, state.constData(), 4);
    return value == IconicState;
}

bool X11Windows::showWindow(int32_t window, int32_t command)
{
    if (!exists(uint32_t(window)))
        return false;
    const uint32_t id = uint32_t(window);
    // Taken before any request goes out, because the result is the earlier visibility, not whether
    // the command worked.
    const bool wasVisible = isWindowVisible(window);
    switch (command) {
    case 0: // hide: withdraw the window, as the window manager expects
        xcb_unmap_window(m_connection, id);
        {
            // An already unmapped window, such as a minimised one, produces no real notification.
            // This sent one tells the window manager to let go of it all the same.
            xcb_unmap_notify_event_t event;
            std::memset(&event, 0, sizeof event);
            event.response_type = XCB_UNMAP_NOTIFY;
            event.event = m_root;
            event.window = id;
            xcb_send_event(m_connection, 0, m_root,
                           XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                           reinterpret_cast<const char *>(&event));
        }
        break;
    case 2:
    case 6:
    case 7:
    case 11: // minimise
        sendToRoot(id, atom("WM_CHANGE_STATE"), IconicState);
        break;
    case 3: // maximise
        // Mapped first, so that the window manager handles the window by the time the maximise
        // message arrives.
        xcb_map_window(m_connection, id);
        setMaximised(id, true);
        sendToRoot(id, atom("_NET_ACTIVE_WINDOW"), 2, XCB_CURRENT_TIME, 0);
        break;
    case 4:
    case 8: // show without activating
        xcb_map_window(m_connection, id);
        break;
    case 9: // restore
        setMaximised(id, false);
        xcb_map_window(m_connection, id);
        sendToRoot(id, atom("_NET_ACTIVE_WINDOW"), 2, XCB_CURRENT_TIME, 0);
        break;
    default: // 1, 5, 10 and the rest: show and activate
        xcb_map_window(m_connection, id);
        sendToRoot(id, atom("_NET_ACTIVE_WINDOW"), 2, XCB_CURRENT_TIME, 0);
        break;
    }
    // Sends everything the chosen case has queued.
    flush();
    return wasVisible;
}

int32_t X11Windows::enumWindow(int32_t index)
{
    // The list is read anew on each call, so an index can name another window once the stacking
    // changes. Negative indexes mean the top window, and one past the end gives 0.
    const std::vector<uint32_t> windows = topLevelWindows();
    const size_t at = index < 0 ? 0 : size_t(index);
    return at < windows.size() ? int32_t(windows[at]) : 0;
}

QString X11Windows::className(int32_t window)
{
    if (!exists(uint32_t(window)))
        return QString();
    const QByteArray value = property(uint32_t(window), XCB_ATOM_WM_CLASS, XCB_ATOM_STRING);
    // "instance\0class\0": the class part.
    const QList<QByteArray> parts = value.split('\0');
    // "lmftest\0LmfTest\0" splits into three parts, the last one empty, and parts[1] is LmfTest.
    // With a single part that part is used.
    const QString name = QString::fromLatin1(parts.size() > 1 ? parts[1] : parts.value(0));
    return name.left(511);
}

X11Windows &x11Windows()
{
    // Connects on the first call and keeps that result for the rest of the program, so DISPLAY has
    // to be set before then.
    static X11Windows windows;
    return windows;
}

} // namespace lmf::hostsystem
