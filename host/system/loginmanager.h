#pragma once

#include <QDBusConnection>
#include <QString>

namespace lmf::hostsystem {

// The session members through the login manager's D-Bus interface
// (org.freedesktop.login1 on the system bus). Each answers whether the login
// manager accepted the request; the login manager asks the user's policy
// (polkit), which stands in for the shut-down privilege. Requests are not
// interactive: nothing asks for a password.
class LoginManager
{
public:
    // The session acted on is $XDG_SESSION_ID, else "auto" (the caller's).
    explicit LoginManager(const QDBusConnection &bus = QDBusConnection::systemBus());

    bool logOff();          // TerminateSession
    bool restart();         // Reboot
    bool shutDown();        // PowerOff, and when that fails Halt
    bool lockWorkStation(); // LockSession

private:
    bool call(const QString &method, const QVariantList &arguments);
    QString session() const;

    QDBusConnection m_bus;
};

} // namespace lmf::hostsystem
