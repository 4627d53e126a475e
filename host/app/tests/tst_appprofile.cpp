// The folder that keeps an application's web data: named by the
// application's title and its archive, private, and a profile in memory
// (with a warning) when the folder cannot be used.
#include "appprofile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QWebEngineProfile>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace lmf::host;

namespace {

// A named profile writes its preferences under the user's data folder before
// it is pointed at its own: this binary's data and cache folders are
// temporary ones.
class TemporaryDataHome : public ::testing::Environment
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        qputenv("XDG_DATA_HOME", QDir(m_dir.path()).filePath(QStringLiteral("data")).toUtf8());
        qputenv("XDG_CACHE_HOME", QDir(m_dir.path()).filePath(QStringLiteral("cache")).toUtf8());
    }

private:
    QTemporaryDir m_dir;
};
[[maybe_unused]] ::testing::Environment *const temporaryDataHome =
    ::testing::AddGlobalTestEnvironment(new TemporaryDataHome);

std::span<const std::uint8_t> bytes(const char *text)
{
    return {reinterpret_cast<const std::uint8_t *>(text), std::strlen(text)};
}

TEST(ApplicationProfile, FolderNamedByTitleAndArchive)
{
    const QString a = applicationProfileFolder("/data", "Demo App", bytes("directory one"));
    EXPECT_TRUE(a.startsWith("/data/corvalin/apps/Demo_App-")) << qPrintable(a);
    EXPECT_EQ(QFileInfo(a).fileName().size(), QStringLiteral("Demo_App-").size() + 12);
    EXPECT_EQ(applicationProfileFolder("/data", "Demo App", bytes("directory one")), a) << "the same every run";
    EXPECT_NE(applicationProfileFolder("/data", "Demo App", bytes("directory two")), a) << "another archive";
    EXPECT_NE(applicationProfileFolder("/data", "Other", bytes("directory one")), a) << "another title";
    for (const char *title : {"../../etc", "..", "", "a/b"}) {
        const QString folder = applicationProfileFolder("/data", title, bytes("x"));
        EXPECT_EQ(QFileInfo(folder).path(), QStringLiteral("/data/corvalin/apps")) << title;
        EXPECT_FALSE(QFileInfo(folder).fileName().startsWith('.')) << title;
    }
}

TEST(ApplicationProfile, UsableFoldersKeepDataOthersFallBackToMemory)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    QString warning;

    // Made private when missing, and made private again when found open.
    const QString fresh = root.filePath("data/corvalin/apps/App-000000000000");
    auto profile = openApplicationProfile(fresh, &warning);
    ASSERT_TRUE(profile);
    EXPECT_FALSE(profile->isOffTheRecord());
    EXPECT_TRUE(warning.isEmpty()) << qPrintable(warning);
    EXPECT_EQ(QFileInfo(fresh).permissions() & 0x0077, 0);
    EXPECT_TRUE(profile->persistentStoragePath().startsWith(fresh));
    profile.reset();
    ASSERT_EQ(::chmod(QFile::encodeName(fresh).constData(), 0755), 0);
    profile = openApplicationProfile(fresh, &warning);
    EXPECT_FALSE(profile->isOffTheRecord());
    EXPECT_EQ(QFileInfo(fresh).permissions() & 0x0077, 0);
    profile.reset();

    // A file or a link where the folder belongs: memory, with the reason.
    QFile file(root.filePath("file"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    ASSERT_TRUE(QFile::link(fresh, root.filePath("link")));
    for (const QString &bad : {root.filePath("file"), root.filePath("link"), root.filePath("file/below"), QString()}) {
        warning.clear();
        profile = openApplicationProfile(bad, &warning);
        ASSERT_TRUE(profile);
        EXPECT_TRUE(profile->isOffTheRecord()) << qPrintable(bad);
        EXPECT_TRUE(warning.contains("kept for this run only")) << qPrintable(bad);
        profile.reset();
    }
}

} // namespace
