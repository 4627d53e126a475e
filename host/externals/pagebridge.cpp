#include "pagebridge.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QWebEnginePage>
#include <QWebEngineScriptCollection>

namespace lmf::externals {

namespace {

const QString kMark = QStringLiteral("\u0001lmf-external\u0001");
const QString kScriptName = QStringLiteral("lmf-external-bridge");

QString bridgeSource()
{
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
    QWebEngineScriptCollection &scripts = page->scripts();
    if (scripts.find(kScriptName).isEmpty())
        scripts.insert(script(pageOrigins));
    // A new document drops the old one's objects and frees waiting members.
    connect(page, &QWebEnginePage::loadStarted, this, [this] { m_session.reset(); });
}

PageBridge::~PageBridge() = default;

QWebEngineScript PageBridge::script(const QStringList &pageOrigins)
{
    QString source = bridgeSource();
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

} // namespace lmf::externals
