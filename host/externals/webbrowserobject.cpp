/*
 * Offers the window's browser to script through a fixed table that ties member names and ids to
 * methods of this class. Most of the work is passed straight to the QWebEngineView, while the busy
 * flag is kept here and follows the view's load signals. The view is not owned: m_view turns null
 * when it is destroyed, so the forwarding methods test it on each call.
 */
#include "webbrowserobject.h"

#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace lmf::externals {

using namespace automation;

WebBrowserObject::WebBrowserObject(QWebEngineView *view)
    : TableDispatch(info(), QStringLiteral("IWebBrowser2")), m_view(view), m_context(std::make_unique<QObject>())
{
    if (!view)
        return;
    // The lambdas hold a plain this pointer. Using m_context as the receiver makes Qt drop the
    // connections when it is destroyed, so no later signal reaches a dead object.
    QObject::connect(view, &QWebEngineView::loadStarted, m_context.get(), [this] { m_busy = true; });
    QObject::connect(view, &QWebEngineView::loadFinished, m_context.get(), [this] { m_busy = false; });
}

WebBrowserObject::~WebBrowserObject() = default;

const InterfaceInfo &WebBrowserObject::info()
{
    auto q = [](const char *s) { return QString::fromLatin1(s); };
    // Built on the first call and kept, so the reference handed to the base class stays valid. The
    // declared types have to match the bound signatures: Navigate takes one String, void methods
    // give Empty and Busy gives Bool.
    static const InterfaceInfo table(
        q("IWebBrowser2"), q("{D30C1661-CDAF-11D0-8A3E-00C04FC9E26E}"),
        {
            method(104, q("Navigate"), {param(q("URL"), VarType::String)}, VarType::Empty,
                   bind<&WebBrowserObject::navigate>()),
            method(100, q("GoBack"), {}, VarType::Empty, bind<&WebBrowserObject::goBack>()),
            method(101, q("GoForward"), {}, VarType::Empty, bind<&WebBrowserObject::goForward>()),
            method(-550, q("Refresh"), {}, VarType::Empty, bind<&WebBrowserObject::refresh>()),
            method(106, q("Stop"), {}, VarType::Empty, bind<&WebBrowserObject::stop>()),
            propGet(211, q("LocationURL"), {}, VarType::String, bind<&WebBrowserObject::locationUrl>()),
            propGet(210, q("LocationName"), {}, VarType::String, bind<&WebBrowserObject::locationName>()),
            propGet(212, q("Busy"), {}, VarType::Bool, bind<&WebBrowserObject::busy>()),
        });
    return table;
}

void WebBrowserObject::navigate(const QString &url)
{
    // fromUserInput() accepts loosely typed addresses, such as a host name without a scheme.
    // setUrl() only starts the load and does not wait for it.
    if (m_view)
        m_view->setUrl(QUrl::fromUserInput(url));
}

void WebBrowserObject::goBack()
{
    if (m_view)
        m_view->back();
}

void WebBrowserObject::goForward()
{
    if (m_view)
        m_view->forward();
}

void WebBrowserObject::refresh()
{
    if (m_view)
        m_view->reload();
}

void WebBrowserObject::stop()
{
    if (m_view)
        m_view->stop();
}

QString WebBrowserObject::locationUrl() const
{
    // toString() gives Qt's readable form, where %20 shows as a blank, so the text can differ from
    // the encoded address.
    return m_view ? m_view->url().toString() : QString();
}

QString WebBrowserObject::locationName() const
{
    return m_view ? m_view->title() : QString();
}

} // namespace lmf::externals
