#pragma once

#include "webpage.h"

#include <QWebEngineView>

namespace lmf::browser {

// The embedded browser control of a window: a view showing a WebPage.
class WebBrowser : public QWebEngineView
{
    Q_OBJECT
public:
    explicit WebBrowser(QWidget *parent = nullptr);

    WebPage *webPage() const { return m_page; }
    Document &document() { return m_page->document(); }
    void navigate(const QUrl &url) { m_page->navigate(url); }
    void writePage(const QString &text, const QUrl &baseUrl) { m_page->writePage(text, baseUrl); }
    bool busy() const { return m_page->busy(); }
    bool waitUntilReady() { return m_page->waitUntilReady(); }

signals:
    void statusTextChanged(const QString &text);

private:
    WebPage *m_page;
};

} // namespace lmf::browser
