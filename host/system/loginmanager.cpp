/*
 * Turns each session request into a single blocking D-Bus method call, where success means that an
 * ordinary reply came back rather than an error. The public methods differ only in the method name
 * and its one argument.
 */
#include "loginmanager.h"

#include <QDBusMessage>

namespace lmf::hostsystem {

LoginManager::LoginManager(const QDBusConnection &bus)
    : m_bus(bus)
{
}

QString LoginManager::session() const
{
    const QString id = qEnvironmentVariable("XDG_SESSION_ID");
    return id.isEmpty() ? QStringLiteral("auto") : id;
}

bool LoginManager::call(const QString &method, const QVariantList &arguments)
{
    if (!m_bus.isConnected())
        return false;
    QDBusMessage message = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), method);
    message.setArguments(arguments);
    // Holds the calling thread for up to 25000 ms; a timeout comes back as an error message, so it
    // counts as failure.
    const QDBusMessage reply = m_bus.call(message, QDBus::Block, 25000);
    return reply.type() == QDBusMessage::ReplyMessage;
}

bool LoginManager::logOff()
{
    return call(QStringLiteral("TerminateSession"), {session()});
}

bool LoginManager::restart()
{
    return call(QStringLiteral("Reboot"), {false});
}

bool LoginManager::shutDown()
{
    // Halt is sent only after PowerOff has failed, so the two waits can add up to 50 seconds.
    return call(QStringLiteral("PowerOff"), {false}) || call(QStringLiteral("Halt"), {false});
}

bool LoginManager::lockWorkStation()
{
    return call(QStringLiteral("LockSession"), {session()});
}

} // namespace lmf::hostsystem
