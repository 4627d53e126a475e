/*
 * Checks that addresses and documents are handed to the desktop's URL handler, that programs are
 * started in their own folder, and that a library's registration functions are called. URL
 * handlers are replaced by an object that records what it gets, so no browser or mail program
 * opens. The registration test writes to a registry file in a temporary folder.
 */
#include "qstringprinter.h"
#include "shell.h"
#include "waits.h"

#include "settingsregistry.h"

#include <QDesktopServices>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

using namespace lmf::hostsystem;

namespace {

// Takes the URLs the desktop would have opened.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    // QDesktopServices finds this slot by the name "open" given to setUrlHandler(), so the two
    // must be changed together.
    void open(const QUrl &url) { urls.append(url); }
};

TEST(ShellExecute, AddressesAndDocumentsGoToTheDesktopsHandler)
{
    UrlCatcher catcher;
    for (const char *scheme : {"https", "mailto", "file"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &catcher, "open");
    QTemporaryDir dir;
    QFile doc(dir.path() + QStringLiteral("/notes.txt"));
    ASSERT_TRUE(doc.open(QIODevice::WriteOnly));
    doc.close();

    EXPECT_TRUE(shellExecute(QStringLiteral("https://example.org/page")));
    EXPECT_TRUE(shellExecute(QStringLiteral("mailto:someone@example.org")));
    EXPECT_TRUE(shellExecute(QString(dir.path() + QStringLiteral("/notes.txt")).replace(QLatin1Char('/'), QLatin1Char('\\'))));
    EXPECT_FALSE(shellExecute(dir.path() + QStringLiteral("/missing.txt")));
    EXPECT_FALSE(shellExecute(QString()));
    // Five calls, three URLs: the missing file and the null string opened nothing. ASSERT protects
    // the indexing below.
    ASSERT_EQ(catcher.urls.size(), 3);
    EXPECT_EQ(catcher.urls[0], QUrl(QStringLiteral("https://example.org/page")));
    EXPECT_EQ(catcher.urls[1].scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(catcher.urls[2], QUrl::fromLocalFile(dir.path() + QStringLiteral("/notes.txt")));
    // Handlers are process-wide and point at the local catcher, so they are removed before it goes
    // out of scope.
    for (const char *scheme : {"https", "mailto", "file"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

TEST(ShellExecute, ProgramsStartInTheirFolder)
{
    QTemporaryDir dir;
    const QString program = dir.path() + QStringLiteral("/tool.sh");
    QFile script(program);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The script writes to a relative path, so both the place of started.txt and its content show
    // the working folder.
    script.write("#!/bin/sh\npwd > started.txt\n");
    script.close();
    ASSERT_TRUE(script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));

    ASSERT_TRUE(shellExecute(program));
    // The program runs on its own after shellExecute() returns, so the test waits for its file.
    const QString marker = dir.path() + QStringLiteral("/started.txt");
    (void)lmf::test::waitFor([&] { return QFile::exists(marker); });
    QFile started(marker);
    ASSERT_TRUE(started.open(QIODevice::ReadOnly));
    EXPECT_EQ(started.readAll().trimmed(), dir.path().toUtf8());
}

TEST(DllRegisterServer, CallsTheLibrarysExportsOrAnswersMinusOne)
{
    QTemporaryDir dir;
    qputenv("LMF_REGISTRY_FILE", (dir.path() + QStringLiteral("/registry.ini")).toUtf8());
    const QString library = QStringLiteral(LMF_TEST_SERVER_PATH);

    EXPECT_EQ(dllRegisterServer(library), 0);
    // A result of 0 alone could hide a function that did nothing, so the registry key is checked
    // after registering and again after unregistering.
    EXPECT_TRUE(lmf::automation::SettingsRegistry::keyExists(QStringLiteral("HKEY_CLASSES_ROOT\\LmfTest.Counter")));
    EXPECT_EQ(dllUnregisterServer(library), 0);
    EXPECT_FALSE(lmf::automation::SettingsRegistry::keyExists(QStringLiteral("HKEY_CLASSES_ROOT\\LmfTest.Counter")));

    // A shared library without the functions, a missing file, no path.
    const QString plain = QStringLiteral(LMF_PLAIN_LIBRARY_PATH);
    EXPECT_EQ(dllRegisterServer(plain), -1);
    EXPECT_EQ(dllUnregisterServer(plain), -1);
    EXPECT_EQ(dllRegisterServer(dir.path() + QStringLiteral("/none.so")), -1);
    EXPECT_EQ(dllRegisterServer(QString()), -1);
    qunsetenv("LMF_REGISTRY_FILE");
}

} // namespace

#include "tst_shell.moc"
