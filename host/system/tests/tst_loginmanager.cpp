// The session members against python3-dbusmock's login manager on a private
// bus that this test starts and stops; never the real bus.

#include "loginmanager.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFile>
#include <QTemporaryDir>

#include "launchers.h"
#include "toolcheck.h"
#include "waits.h"

#include <gtest/gtest.h>

using namespace lmf::hostsystem;

namespace {

class LoginManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Without the needed tools the test is skipped, not failed. TearDown() still runs after a
        // skip or a failed ASSERT here.
        if (const QString missing = lmf::test::PrivateSessionBus::missingTools(true); !missing.isEmpty())
            LMF_SKIP_FOR_MISSING_TOOL(missing.toStdString() + " not installed");
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(m_bus.start()) << m_bus.error().toStdString();
        // The log path handed to the mock is the file calls() reads later.
        ASSERT_TRUE(m_bus.startMock({"--template", "logind", "-l", log()})) << m_bus.error().toStdString();

        m_connection = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(QString::fromUtf8(m_bus.address()), QStringLiteral("lmf-login-test")));
        ASSERT_TRUE(m_connection->isConnected());
        // Ready once the mock owns its name.
        ASSERT_TRUE(lmf::test::waitFor(
            [&] { return m_connection->interface()->isServiceRegistered(QStringLiteral("org.freedesktop.login1")).value(); },
            15000));
    }
    void TearDown() override
    {
        // The pointer is still null when SetUp() stopped early, which reset() accepts. The
        // connection is let go before the bus stops.
        m_connection.reset();
        // The name must match the one in SetUp(). connectToBus() returns an existing connection of
        // the same name, so without this the next test would get one tied to a stopped bus.
        QDBusConnection::disconnectFromBus(QStringLiteral("lmf-login-test"));
        m_bus.stop();
    }
    QString log() const { return m_dir.path() + "/calls.log"; }
    // The methods the mock saw, in order, with their arguments.
    QStringList calls() const
    {
        QFile file(log());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList lines;
        for (const QByteArray &line : file.readAll().split('\n')) {
            // A line is a timestamp, a space and the call: "12.3 Reboot False" becomes "Reboot
            // False". Empty lines have no space and are dropped.
            const int space = line.indexOf(' ');
            // The mock also logs the errors its methods raise; only calls count.
            if (space > 0 && !line.contains(" raised: "))
                lines << QString::fromUtf8(line.mid(space + 1).trimmed());
        }
        return lines;
    }

    QTemporaryDir m_dir;
    lmf::test::PrivateSessionBus m_bus;
    std::unique_ptr<QDBusConnection> m_connection;
};

TEST_F(LoginManagerTest, EachMemberReachesTheLoginManager)
{
    qputenv("XDG_SESSION_ID", "c7");
    LoginManager manager(*m_connection);
    EXPECT_TRUE(manager.logOff());
    EXPECT_TRUE(manager.lockWorkStation());
    EXPECT_TRUE(manager.restart());
    EXPECT_TRUE(manager.shutDown());
    // The same manager object now has to send "auto", so the session ID must be read at each call
    // and not kept from construction.
    qunsetenv("XDG_SESSION_ID");
    EXPECT_TRUE(manager.lockWorkStation());
    // The order is compared too. False is the argument by which logind is told not to ask the user
    // interactively.
    EXPECT_EQ(calls(), QStringList({"TerminateSession \"c7\"", "LockSession \"c7\"", "Reboot False", "PowerOff False",
                                    "LockSession \"auto\""}));
}

TEST_F(LoginManagerTest, ShutDownFallsBackToHaltAndReportsRefusal)
{
    // Defines a method on the running mock: it takes one boolean, returns nothing and runs the
    // given Python code. Adding a name again replaces the earlier method, which the second half of
    // the test relies on.
    auto addMethod = [&](const char *name, const char *code) {
        QDBusMessage message = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
            QStringLiteral("org.freedesktop.DBus.Mock"), QStringLiteral("AddMethod"));
        message.setArguments({QStringLiteral("org.freedesktop.login1.Manager"), QString::fromLatin1(name),
                              QStringLiteral("b"), QString(), QString::fromLatin1(code)});
        return m_connection->call(message).type() == QDBusMessage::ReplyMessage;
    };
    const char *refuse = "raise dbus.exceptions.DBusException('refused', name='org.freedesktop.DBus.Error.AccessDenied')";
    ASSERT_TRUE(addMethod("PowerOff", refuse));
    ASSERT_TRUE(addMethod("Halt", ""));
    LoginManager manager(*m_connection);
    EXPECT_TRUE(manager.shutDown());
    // The refused PowerOff still counts as a call; only the mock's separate line about the raised
    // error is filtered out by calls().
    EXPECT_EQ(calls(), QStringList({"PowerOff False", "Halt False"}));

    // With Halt refused as well, shutDown() has no way left and must report failure.
    ASSERT_TRUE(addMethod("Halt", refuse));
    ASSERT_TRUE(addMethod("Reboot", refuse));
    EXPECT_FALSE(manager.shutDown());
    EXPECT_FALSE(manager.restart());
}

TEST(LoginManagerWithoutBus, EveryMemberFails)
{
    // No socket exists at this address, so the connection is never established. The test uses no
    // fixture and runs without the mock's tools.
    LoginManager manager(QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("none")));
    EXPECT_FALSE(manager.logOff());
    EXPECT_FALSE(manager.restart());
    EXPECT_FALSE(manager.shutDown());
    EXPECT_FALSE(manager.lockWorkStation());
}

} // namespace
