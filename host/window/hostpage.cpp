/*
 * Gives a host window's page a script that carries the list of own origins, and takes in the
 * marked prompts that stand for page-window calls. A prompt is tested for the marker first, then
 * offered to the prompt handler, and only then left to the base class. Console messages likewise
 * pass the handler before they are filtered, printed or handed on. The window steers the page
 * through the leaving flag, the handler and the new-window factory, and hears of accepted calls by
 * signal.
 */
#include "hostpage.h"

#include "hostsettings.h"
#include "ownorigins.h"

#include <cstdio>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>

namespace lmf::host {

namespace {

QWebEngineScript redirectionScript()
{
    QFile file(QStringLiteral(":/lmf/host/js/windowredirect.js"));
    file.open(QIODevice::ReadOnly);
    QString source = QString::fromUtf8(file.readAll());
    QJsonArray origins;
    for (const QUrl &origin : ownOrigins())
        origins.append(origin.toString(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment));
    // The placeholder must match the script's text character for character, or replace() changes
    // nothing and the script keeps its empty list.
    source.replace(QStringLiteral("/*LMF-OWN-ORIGINS*/[]"),
                   QString::fromUtf8(QJsonDocument(origins).toJson(QJsonDocument::Compact)));
    QWebEngineScript script;
    script.setName(QStringLiteral("lmf-window-redirect"));
    script.setSourceCode(source);
    // Runs before the page's own scripts, and in their world, so that they meet what it has
    // changed; frames inside the page get it too.
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(true);
    return script;
}

} // namespace

HostPage::HostPage(QWebEngineProfile *profile, QObject *parent)
    : browser::WebPage(profile, parent)
{
    // The editor's document layer has no use here.
    for (const QWebEngineScript &script : scripts().find(QStringLiteral("lmf-document-layer")))
        scripts().remove(script);
    scripts().insert(redirectionScript());
    settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, true);
}

QString HostPage::windowCallMarker()
{
    return QStringLiteral("\u0001lmf-window\u0001");
}

// The outputs are written only after every test has passed, so a false result leaves them
// untouched. A missing argument, or one that is not a whole number, reads as 0.
bool HostPage::parseWindowCall(const QString &text, QString *name, int *a, int *b)
{
    if (!text.startsWith(windowCallMarker()))
        return false;
    // After the marker comes a JSON array: ["moveTo",10,20] gives moveTo, 10 and 20. Malformed
    // text gives an empty array, which the next test turns away.
    const QJsonDocument document = QJsonDocument::fromJson(text.mid(windowCallMarker().size()).toUtf8());
    const QJsonArray call = document.array();
    if (call.isEmpty() || !call.at(0).isString())
        return false;
    static const QStringList known = {QStringLiteral("close"), QStringLiteral("moveTo"), QStringLiteral("moveBy"),
                                      QStringLiteral("resizeTo"), QStringLiteral("resizeBy")};
    const QString called = call.at(0).toString();
    if (!known.contains(called))
        return false;
    *name = called;
    *a = call.size() > 1 ? call.at(1).toInt() : 0;
    *b = call.size() > 2 ? call.at(2).toInt() : 0;
    return true;
}

bool HostPage::javaScriptPrompt(const QUrl &securityOrigin, const QString &msg, const QString &defaultValue,
                                QString *result)
{
    if (msg.startsWith(windowCallMarker())) {
        QString name;
        int a = 0;
        int b = 0;
        // Only the host's own content moves the window; the origin is the
        // engine's word, not the page's.
        if (isOwnContent(securityOrigin) && parseWindowCall(msg, &name, &a, &b))
            emit windowCallRequested(name, a, b);
        // Answered either way: a foreign page gets no prompt dialog from it.
        *result = QString();
        return false;
    }
    // Reached only by prompts without the window-call marker, so the handler never sees those
    // calls.
    if (m_promptHandler && m_promptHandler->answerPrompt(securityOrigin, msg, defaultValue, result))
        return true;
    return browser::WebPage::javaScriptPrompt(securityOrigin, msg, defaultValue, result);
}

bool HostPage::javaScriptConfirm(const QUrl &securityOrigin, const QString &msg)
{
    // Page script cannot ask while its page unloads, so this is the
    // engine's "leave this page?".
    if (m_leaving)
        return true;
    return browser::WebPage::javaScriptConfirm(securityOrigin, msg);
}

void HostPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message, int lineNumber,
                                        const QString &sourceId)
{
    if (m_promptHandler && m_promptHandler->takeConsoleMessage(message))
        return;
    // The bridge's first try while the page unloads; its call went one way.
    if (message.startsWith(QStringLiteral("Blocked prompt('\u0001lmf-external\u0001")))
        return;
    if (HostSettings::pageConsoleToStandardError())
        std::fprintf(stderr, "%s:%d: %s\n", qPrintable(sourceId), lineNumber, qPrintable(message));
    browser::WebPage::javaScriptConsoleMessage(level, message, lineNumber, sourceId);
}

QWebEnginePage *HostPage::createWindow(WebWindowType type)
{
    return m_newWindowFactory ? m_newWindowFactory(type) : nullptr;
}

} // namespace lmf::host
