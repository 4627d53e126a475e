/*
 * Wraps a web view in a top-level window that is built once and can be pointed at a new page by
 * each later call.
 */
#include "helpwindow.h"

#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineView>

namespace lmf::editor {

HelpWindow::HelpWindow(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("helpWindow"));
    setWindowTitle(QStringLiteral("Template Developer Help"));
    m_view = new QWebEngineView(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    // The pages name themselves; the window follows the page shown.
    connect(m_view, &QWebEngineView::titleChanged, this, [this](const QString &title) {
        // A blank title would leave the window without a caption, so the default returns.
        setWindowTitle(title.isEmpty() ? QStringLiteral("Template Developer Help") : title);
    });
    resize(900, 700);
}

void HelpWindow::showPage(const QUrl &url)
{
    m_view->load(url);
    show();
    // show() does nothing for a window already visible, so these two calls bring one hidden behind
    // others forward.
    raise();
    activateWindow();
}

} // namespace lmf::editor
