/*
 * Gives the view its own WebPage and passes that page's status texts on.
 */
#include "webbrowser.h"

namespace lmf::browser {

WebBrowser::WebBrowser(QWidget *parent)
    : QWebEngineView(parent), m_page(new WebPage(this))
{
    setPage(m_page);
    connect(m_page, &WebPage::statusTextChanged, this, &WebBrowser::statusTextChanged);
}

} // namespace lmf::browser
