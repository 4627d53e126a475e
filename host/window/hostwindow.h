#pragma once

#include "hostframe.h"

#include <QIcon>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <functional>

class QAction;
class QLabel;
class QMenu;
class QSystemTrayIcon;
class QWebEnginePage;
class QWebEngineProfile;

namespace lmf::dialogs {
class DialogService;
}

namespace lmf::host {

class HostPage;
class HostView;

// The host's window: a browser that fills it above a sunken one-line status
// line, laid out from the host window template's dialog units (see
// DialogUnits). The main window stays hidden until its first document
// completes or kShowDelayMs pass; a window opened for a page's new-window
// request is shown at once and not navigated.
//
// The public operations are what page script reaches through `external` (as
// its host frame) and the redirected page-window methods. "Posted" operations
// run from the event loop after the call returns, as the script expects.
class HostWindow : public QWidget, public externals::HostFrame
{
    Q_OBJECT
public:
    static constexpr int kShowDelayMs = 3000;
    static constexpr int kMaxTrayTip = 63;
    static constexpr quint32 kAllContextMenus = 0xFFFFFFFFu;
    // Every sizing call is held to this many times the virtual desktop
    // (the fallback one when no screen reports a size).
    static constexpr int kMaxDesktopMultiple = 4;
    static constexpr int kFallbackDesktopWidth = 1920;
    static constexpr int kFallbackDesktopHeight = 1080;
    static QSize maximumClientSize();
    // A page whose process dies is loaded again from its last address,
    // unless this many deaths came within kCrashSpanMs.
    static constexpr int kMaxCrashes = 3;
    static constexpr qint64 kCrashSpanMs = 60000;
    static constexpr const char *kCrashReloadText = "The page stopped unexpectedly and is being loaded again.";
    static constexpr const char *kCrashFailedText =
        "The page stopped unexpectedly three times within a minute and is not loaded again.";

    // startUrl: where the main window navigates; empty for a modeless window.
    HostWindow(const QUrl &startUrl, bool modeless, QWebEngineProfile *profile, QWidget *parent = nullptr);
    ~HostWindow() override;

    // Called for every new window once its browser exists, before it
    // navigates: where the script host object attaches itself.
    static void setWindowCreatedHook(std::function<void(HostWindow &)> hook);

    // Window operations.
    bool resizeClientTo(int width, int height) override;
    void showStatusLine(bool show) override;
    void fullScreenClient() override;
    void centre();
    bool enableTray(const QIcon &icon, const QString &tip, bool hide) override;
    void removeAboutCommand(); // posted
    void exit();               // posted
    void moveTo(int x, int y);
    void moveBy(int dx, int dy);
    void resizeTo(int width, int height);
    void resizeBy(int dw, int dh);
    void setStatusText(const QString &text);
    void setTitle(const QString &text);
    // The sizing switch: a sizing border with minimise and maximise boxes, or
    // a fixed frame. False when the frame already had the requested kind.
    bool allowResize(bool allow) override;
    void setTopMost(bool topMost) override;
    // Bit (kind mod 32) set: the engine's context menu of that kind is shown.
    void setAllowedContextMenus(quint32 mask) override { m_allowedMenus = mask; }
    quint32 allowedContextMenus() const { return m_allowedMenus; }
    // "Open Window": shows, restores and raises the window.
    void openWindow();
    // Opens the help document (F1); nothing while it is empty.
    void showHelp();
    void showAbout();
    // F12 with CORVALIN_DEVTOOLS=1: the engine's developer tools for this window.
    void showDevTools();
    QWidget *devToolsWindow() const;

    // The rest of the host frame that `external` acts on.
    void centreFrame() override { centre(); }
    // The X11 window of the frame; 0 on platforms without one.
    std::uint32_t frameWindowId() const override;
    void postExit() override { exit(); }
    void postRemoveAboutCommand() override { removeAboutCommand(); }
    void setHelpDocument(const QString &document) override;
    QPoint browserOffsetInFrame() const override;
    // The region is in frame coordinates; the window's shape is set on its
    // client area (the window manager draws the decoration and keeps it).
    bool setFrameRegion(const QRegion &region) override;
    QWidget *frameWidget() override { return this; }
    QWebEngineView *browserView() override;
    dialogs::DialogService *dialogs() override { return m_dialogs; }
    // The dialogs `external` shows its message boxes through; not owned.
    void setDialogs(dialogs::DialogService *dialogs) { m_dialogs = dialogs; }

    // State.
    bool isModeless() const { return m_modeless; }
    bool isShown() const { return m_shown; }
    bool statusLineVisible() const { return m_statusVisible; }
    bool isFullScreenClient() const { return m_fullScreen; }
    bool fullScreenPending() const { return m_fullScreenPending; }
    bool trayActive() const { return m_trayActive; }
    bool hideWithTray() const { return m_hideWithTray; }
    bool hasAboutCommand() const { return m_aboutAction != nullptr; }
    bool isResizable() const { return m_resizable; }
    // The page's process died too often and the window gave up on it.
    bool pageFailed() const { return m_pageFailed; }
    bool showTimerActive() const { return m_showTimer.isActive(); }
    // Starts the show timer again with `ms`, when it is still running; lets
    // a test hold the window back or let the timer fire now.
    void restartShowTimer(int ms)
    {
        if (m_showTimer.isActive())
            m_showTimer.start(ms);
    }
    int statusGap() const { return m_statusGap; }
    QString statusText() const;

    HostView *browser() const { return m_browser; }
    HostPage *page() const { return m_page; }
    QLabel *statusLine() const { return m_statusLine; }
    QMenu *statusMenu() const { return m_statusMenu; }
    QMenu *trayMenu() const { return m_trayMenu; }
    QSystemTrayIcon *trayIcon() const { return m_tray; }

    // How long an ending window waits for its page's unload handlers.
    static constexpr int kLeaveLimitMs = 3000;

signals:
    // The window became visible for the first time (or would have, but the tray hides it).
    void shownChanged();
    // The exit command ran (once the page has run its unload handlers, for
    // kLeaveLimitMs at most); for the main window the program ends.
    void exited();
    // A modeless window made for a page's new-window request.
    void newWindowOpened(lmf::host::HostWindow *window);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void handleDocumentComplete();
    void handleShow();
    void handleExit();
    void leavePageThenExit();
    void reportMissingHelp(const QString &document);
    void handleRemoveAbout();
    void handleWindowCall(const QString &name, int a, int b);
    void layoutChildren();
    void applyFullScreen();
    void setClientSize(int width, int height);
    QSize frameExtra() const;
    QWebEnginePage *openNewWindow();
    void removeTrayIcon();
    void handlePageEnded(int status);

    QWebEngineProfile *m_profile;
    bool m_modeless;
    HostView *m_browser = nullptr;
    HostPage *m_page = nullptr;
    QLabel *m_statusLine = nullptr;
    QMenu *m_statusMenu = nullptr;
    QMenu *m_trayMenu = nullptr;
    QAction *m_aboutAction = nullptr;
    QAction *m_aboutSeparator = nullptr;
    QSystemTrayIcon *m_tray = nullptr;
    QTimer m_showTimer;
    int m_statusGap = 0;
    bool m_statusVisible = true;
    bool m_shown = false;
    bool m_fullScreenPending = false;
    bool m_fullScreen = false;
    bool m_trayActive = false;
    bool m_hideWithTray = false;
    bool m_resizable = true;
    bool m_exiting = false;
    bool m_leaving = false;   // the page runs its unload handlers before the exit
    bool m_pageLeft = false;
    quint32 m_allowedMenus = kAllContextMenus;
    dialogs::DialogService *m_dialogs = nullptr;
    // The last address the page showed, and when its process last died.
    QUrl m_lastUrl;
    QList<qint64> m_crashTimes;
    bool m_pageFailed = false;
    QPointer<QWebEngineView> m_devTools;
};

} // namespace lmf::host
