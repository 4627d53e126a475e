/*
 * Connects script in a web page to the host's `external` object through two text channels:
 * prompts, which carry an answer back, and console messages, which do not. The constructor
 * installs a script for new documents; the two handlers strip the mark from a message and pass the
 * rest to the one shared session. They return true for bridge text even when they refuse it, so
 * the caller handles only what gives false.
 */
#include "pagebridge.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUuid>
#include <QWebEnginePage>
#include <QWebEngineScriptCollection>

namespace lmf::externals {

namespace {

const QString kMark = QStringLiteral("\u0001lmf-external\u0001");
const QString kPostMark = QStringLiteral("\u0001lmf-external-post\u0001");
const QString kScriptName = QStringLiteral("lmf-external-bridge");

QString bridgeSource()
{
    // Read once per process; a failed read is remembered as an empty source.
    static const QString source = [] {
        QFile file(QStringLiteral(":/externals/externalsbridge.js"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }();
    return source;
}

} // namespace

PageBridge::PageBridge(QWebEnginePage *page, automation::DispatchPtr external, OriginTest isOwnOrigin,
                       const QStringList &pageOrigins)
    : QObject(page), m_session(std::move(external)), m_isOwnOrigin(std::move(isOwnOrigin))
{
    if (!page)
        return;
    // Without page origins the token stays empty, and handleConsoleMessage then drops each post.
    if (!pageOrigins.isEmpty())
        m_token = QUuid::createUuid().toString(QUuid::Id128);
    QWebEngineScriptCollection &scripts = page->scripts();
    // Removes an earlier bridge's script, which would otherwise run beside the new one with an old
    // token.
    for (const QWebEngineScript &old : scripts.find(kScriptName))
        scripts.remove(old);
    scripts.insert(script(pageOrigins, m_token));
    // A new document drops the old one's objects and frees waiting members.
    connect(page, &QWebEnginePage::loadStarted, this, [this] { m_session.reset(); });
}

PageBridge::~PageBridge() = default;

QWebEngineScript PageBridge::script(const QStringList &pageOrigins, const QString &token)
{
    QString source = bridgeSource();
    if (!token.isEmpty())
        source.replace(QStringLiteral("/*LMF-POST-TOKEN*/null"), QLatin1Char('\'') + token + QLatin1Char('\''));
    if (!pageOrigins.isEmpty())
        source.replace(QStringLiteral("/*LMF-OWN-ORIGINS*/null"),
                       QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(pageOrigins)).toJson(QJsonDocument::Compact)));
    QWebEngineScript s;
    s.setName(kScriptName);
    s.setSourceCode(source);
    s.setInjectionPoint(QWebEngineScript::DocumentCreation);
    s.setWorldId(QWebEngineScript::MainWorld);
    s.setRunsOnSubFrames(true);
    return s;
}

bool PageBridge::isBridgeMessage(const QString &message)
{
    return message.startsWith(kMark);
}

bool PageBridge::sameOrigin(const QUrl &a, const QUrl &b)
{
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
        && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && a.port() == b.port();
}

bool PageBridge::handlePrompt(const QUrl &securityOrigin, const QString &message, QString *result)
{
    if (!isBridgeMessage(message))
        return false;
    // With no origin test set, every prompt is refused. The refusal is still a JSON answer.
    if (!m_isOwnOrigin || !m_isOwnOrigin(securityOrigin)) {
        if (result)
            *result = QStringLiteral("{\"none\":1}");
        return true;
    }
    const QString answer = m_session.handle(message.mid(kMark.size()));
    if (result)
        *result = answer;
    return true;
}

bool PageBridge::handleConsoleMessage(const QString &message)
{
    if (!message.startsWith(kPostMark))
        return false;
    const QStringView rest = QStringView(message).mid(kPostMark.size());
    // The token must come directly after the mark and is cut off before the request is passed on.
    if (!m_token.isEmpty() && rest.startsWith(m_token))
        m_session.post(rest.mid(m_token.size()).toString());
    return true;
}

} // namespace lmf::externals
