#pragma once

#include "dispatch.h"

#include <QPointer>
#include <QString>

#include <memory>

class QObject;
class QWebEngineView;

namespace lmf::externals {

// GetWebBrowser's object: the window's browser as script sees it. Members:
// Navigate(url), GoBack, GoForward, Refresh, Stop, and the read-only
// properties LocationURL, LocationName (the page title) and Busy. The page's
// document is not offered: reading it would need a script run in the page,
// which cannot answer while the page waits on this call.
//
// Once the browser is gone every member does nothing and reads as empty.
class WebBrowserObject final : public automation::TableDispatch
{
public:
    explicit WebBrowserObject(QWebEngineView *view);
    ~WebBrowserObject() override;

    static const automation::InterfaceInfo &info();

    void navigate(const QString &url);
    void goBack();
    void goForward();
    void refresh();
    void stop();
    QString locationUrl() const;
    QString locationName() const;
    bool busy() const { return m_busy; }

private:
    QPointer<QWebEngineView> m_view;
    std::unique_ptr<QObject> m_context; // ends the load-state connections with this object
    bool m_busy = false;
};

} // namespace lmf::externals
