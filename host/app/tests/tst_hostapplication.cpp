// Startup of corvalin_host: its failure messages, the content channel by
// serving mode, the host's classes, and the main window on a packaged page.
#include "hostapplication.h"
#include "hostwindow.h"
#include "kzapschemehandler.h"
#include "scripteddialogservice.h"

#include "archivetestutil.h"

#include <QElapsedTimer>
#include <QTest>
#include <QWebEngineProfile>

#include <gtest/gtest.h>

using namespace lmf::host;
using lmf::archive::ContentArchive;
using lmf::archive::MemoryResources;
using lmf::archive::testing::buildArchive;
using lmf::dialogs::ScriptedDialogService;

namespace {

const bool schemeDeclared = (KzapSchemeHandler::registerScheme(), true);

const QString kClsid = QStringLiteral("{6B1F2A4E-6C7D-4E55-9A0B-3C2D1E0F4A11}");

class TestObject final : public lmf::automation::TableDispatch
{
public:
    TestObject() : TableDispatch(info()) {}
    static const lmf::automation::InterfaceInfo &info()
    {
        static const lmf::automation::InterfaceInfo i(QStringLiteral("ITest"), QStringLiteral("{00000000-0000-0000-0000-000000000001}"), {});
        return i;
    }
};

HostClass testClass(const QString &clsid)
{
    return {{QStringLiteral("KZALib.TestClass"), clsid, QStringLiteral("test")},
            []() -> lmf::automation::Result<lmf::automation::DispatchPtr> {
                return lmf::automation::DispatchPtr(std::make_shared<TestObject>());
            }};
}

TEST(HostApplication, StartupFailuresShowTheirMessages)
{
    ASSERT_TRUE(schemeDeclared);
    MemoryResources good = buildArchive({{"index.htm", "<p>x</p>"}}, 0);
    MemoryResources serverMode = buildArchive({{"index.htm", "<p>x</p>"}}, 1);
    MemoryResources damaged = buildArchive({{"index.htm", "<p>x</p>"}}, 0);
    damaged.get("BIN", ContentArchive::kDirectoryResource)->resize(10);
    MemoryResources noDirectory = good;
    noDirectory.remove("BIN", ContentArchive::kDirectoryResource);

    const QString initFailed = QString::fromLatin1(kInitFailedMessage);
    const struct
    {
        const char *name;
        const MemoryResources *resources;
        QString badClass;
        QString message;
    } cases[] = {
        {"no resource block", nullptr, {}, initFailed},
        {"damaged directory", &damaged, {}, initFailed},
        {"no directory", &noDirectory, {}, initFailed},
        {"class that cannot register", &good, QStringLiteral("not-a-class-id"), initFailed},
        {"loopback server mode", &serverMode, {}, QStringLiteral("Failed to initialize.")},
    };
    for (const auto &c : cases) {
        ScriptedDialogService dialogs;
        QWebEngineProfile profile;
        HostApplication host(dialogs, &profile);
        if (!c.badClass.isEmpty())
            host.setHostClasses({testClass(c.badClass)});
        EXPECT_NE(host.start(c.resources), 0) << c.name;
        ASSERT_EQ(dialogs.messages().size(), 1) << c.name;
        EXPECT_EQ(dialogs.messages().at(0).toStdString(), c.message.toStdString()) << c.name;
        EXPECT_EQ(host.mainWindow(), nullptr);
    }
    EXPECT_TRUE(initFailed.endsWith(QLatin1Char('\n')));
}

TEST(HostApplication, StartsThePackagedPageAndRegistersItsClassesForItsLifetime)
{
    MemoryResources resources = buildArchive(
        {{"start.htm", "<html><head><title>Packaged</title></head><body>hello</body></html>"}}, 0);
    ScriptedDialogService dialogs;
    QWebEngineProfile profile;
    {
        HostApplication host(dialogs, &profile);
        host.setHostClasses({testClass(kClsid)});
        ASSERT_EQ(host.start(&resources), 0);
        EXPECT_TRUE(dialogs.messages().isEmpty());
        EXPECT_EQ(host.startUrl(), QUrl("kzap://application.svr/resource/"));
        EXPECT_TRUE(lmf::automation::ClassRegistry::instance().create(kClsid).ok());

        HostWindow *w = host.createMainWindow();
        ASSERT_NE(w, nullptr);
        QElapsedTimer timer;
        timer.start();
        while (!(w->isVisible() && w->windowTitle() == QLatin1String("Packaged")) && timer.elapsed() < 10000)
            QTest::qWait(20);
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(w->windowTitle().toStdString(), "Packaged");
    }
    EXPECT_FALSE(lmf::automation::ClassRegistry::instance().create(kClsid).ok());
}

} // namespace
