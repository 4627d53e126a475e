#pragma once

#include "dispatch.h"

#include <QIcon>
#include <QPoint>
#include <QRegion>
#include <QString>

#include <cstdint>

class QWidget;
class QWebEngineView;

namespace lmf::dialogs {
class DialogService;
}

namespace lmf::externals {

// What a window's `external` object may do to the window that owns it. The
// host window implements this; an `Externals` object made for a script engine
// has no owner, and its window members then do nothing and report failure.
//
// Every call comes on the user-interface thread.
class HostFrame
{
public:
    virtual ~HostFrame() = default;

    // Top-most or normal, without moving or sizing the frame.
    virtual void setTopMost(bool topMost) = 0;
    // Sizes the frame so the browser area gets exactly width x height pixels;
    // false when the size cannot be had.
    virtual bool resizeClientTo(int width, int height) = 0;
    // The user's sizing switch (border and maximise); false when the frame
    // already had the requested kind.
    virtual bool allowResize(bool allow) = 0;
    virtual void showStatusLine(bool show) = 0;
    virtual void fullScreenClient() = 0;
    // Centres the frame on the desktop.
    virtual void centreFrame() = 0;
    // The frame's native window id (the X11 window), 0 when there is none.
    virtual std::uint32_t frameWindowId() const = 0;
    // Posts the exit command (32772): the window closes once the call returns.
    virtual void postExit() = 0;
    // Posts the remove-About command (32774).
    virtual void postRemoveAboutCommand() = 0;
    // The help document (already trimmed and cut to 259 characters); empty clears it.
    virtual void setHelpDocument(const QString &document) = 0;
    // Shows the notification-area icon with the tip, or removes it when `icon`
    // is null; `hideWindow` hides the frame while the icon shows. True when
    // the icon shows.
    virtual bool enableTray(const QIcon &icon, const QString &tip, bool hideWindow) = 0;
    // Which kinds of the browser's context menu may show (bit kind mod 32):
    // the mask of the window's own `external`.
    virtual void setAllowedContextMenus(std::uint32_t mask) = 0;

    // Top-left of the browser area's client rectangle minus top-left of the
    // frame, both on the screen: moves browser-area points into frame points.
    virtual QPoint browserOffsetInFrame() const = 0;
    // Sets the frame's window region (shape) and redraws; false when refused.
    virtual bool setFrameRegion(const QRegion &region) = 0;

    // The frame, as parent of the message boxes and menus this object shows.
    virtual QWidget *frameWidget() = 0;
    // The window's browser, for GetWebBrowser; nullptr when there is none.
    virtual QWebEngineView *browserView() = 0;
    // The dialogs this window shows its message boxes through (tests answer them).
    virtual dialogs::DialogService *dialogs() = 0;
};

} // namespace lmf::externals
