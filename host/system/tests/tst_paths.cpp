/*
 * Checks how paths are cleaned up, how a command line is rebuilt from arguments, and where special
 * folders, the program folder and the temporary folder are found. The path and argument tests are
 * mostly tables of input and expected text. The folder tests use a fixture that redirects the
 * environment and the registry file into a temporary folder and puts the old environment back
 * afterwards. Null and empty strings mean different things in several results, so isNull() is
 * tested separately.
 */
#include "paths.h"
#include "programpaths.h"
#include "qstringprinter.h"
#include "settingsregistry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace lmf::hostsystem;

namespace {

struct TrimCase {
    const char *name;
    const char *path;
    const char *windows;
    const char *native;
};

// In these literals two backslashes stand for one. Windows style keeps a leading pair, as in a
// network share, and the separator after a drive; native style reduces both. Four separators alone
// become three in Windows style and one in native style.
const TrimCase kTrimCases[] = {
    {"doubled and trailing", "C:/temp//a///b/", "C:\\temp\\a\\b", "C:/temp/a/b"},
    {"drive root", "C:\\", "C:\\", "C:"},
    {"network share", "\\\\server\\\\share\\", "\\\\server\\share", "/server/share"},
    {"short", "a\\", "a\\", "a"},
    {"empty", "", "", ""},
    {"native root", "/", "\\", "/"}, // shorter than three: only the separator changes
    {"native doubled root", "//", "\\\\", "/"},
    {"native path", "/tmp//x/y/", "\\tmp\\x\\y", "/tmp/x/y"},
    {"native mixed", "/home\\\\user/\\docs", "\\home\\user\\docs", "/home/user/docs"},
    {"only separators", "\\\\\\\\", "\\\\\\", "/"},
    {"relative", "a//b", "a\\\\b", "a/b"}, // the Windows prefix keeps the second character's pair
};

TEST(TrimPath, WindowsAndNativeStyles)
{
    for (const TrimCase &c : kTrimCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(trimPath(QString::fromUtf8(c.path), PathStyle::windows()), QString::fromUtf8(c.windows));
        EXPECT_EQ(trimPath(QString::fromUtf8(c.path), PathStyle::native()), QString::fromUtf8(c.native));
    }
}

TEST(TrimPath, NullStaysNull)
{
    // QString's == treats null and empty as equal, so the "empty" row of the table cannot tell
    // them apart; isNull() can.
    EXPECT_TRUE(trimPath(QString(), PathStyle::native()).isNull());
    EXPECT_TRUE(normalizePath(QString()).isNull());
    // normalizePath() turns an empty path into null, so callers have a single failure value to
    // test.
    EXPECT_TRUE(normalizePath(QStringLiteral("")).isNull());
}

TEST(TrimPath, LimitCountsUtf8Bytes)
{
    // One slash and kMaxPathBytes - 1 letters make exactly the limit, which is accepted; one
    // letter more gives null.
    const QString atLimit = QStringLiteral("/") + QString(kMaxPathBytes - 1, QLatin1Char('a'));
    EXPECT_EQ(normalizePath(atLimit), atLimit);
    EXPECT_TRUE(normalizePath(atLimit + QLatin1Char('a')).isNull());
    // Two bytes each in UTF-8: half as many characters reach the limit.
    const QString wide = QStringLiteral("/") + QString(kMaxPathBytes / 2 + 1, QChar(0x00e9)); // 4097 bytes;
    // One slash and 2048 two-byte characters make 4097 bytes but only 2049 QString characters, so
    // a check on size() would let this through. With one character less it is 4095 bytes and must
    // pass.
    EXPECT_TRUE(normalizePath(wide).isNull());
    EXPECT_FALSE(normalizePath(wide.left(wide.size() - 1)).isNull());
}

TEST(TrimPath, FileNameAfterEitherSeparator)
{
    EXPECT_EQ(fileNameOf(QStringLiteral("C:\\x\\report.txt")), QStringLiteral("report.txt"));
    EXPECT_EQ(fileNameOf(QStringLiteral("/x/y.txt")), QStringLiteral("y.txt"));
    EXPECT_EQ(fileNameOf(QStringLiteral("plain")), QStringLiteral("plain"));
    EXPECT_EQ(fileNameOf(QStringLiteral("dir/")), QStringLiteral(""));
}

TEST(CommandLine, ArgumentsRoundTripTheRuntimeSplitting)
{
    struct Case {
        QStringList args;
        QString expected;
    };
    const Case cases[] = {
        {{"/bin/host"}, ""},
        {{"/bin/host", "a", "b"}, "a b"},
        {{"/bin/host", "two words", ""}, "\"two words\" \"\""},
        {{"/bin/host", "say \"hi\""}, "\"say \\\"hi\\\"\""},
        {{"/bin/host", "C:\\dir\\"}, "C:\\dir\\"},
        {{"/bin/host", "C:\\my dir\\"}, "\"C:\\my dir\\\\\""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(commandLineAfterProgram(c.args), c.expected) << c.args.join(QLatin1Char('|')).toStdString();
}

TEST(CommandLine, ArgvIndexes)
{
    const QStringList args{"/opt/app/host", "first", "second"};
    EXPECT_EQ(argumentAt(args, 0), QStringLiteral("/opt/app/host"));
    EXPECT_EQ(argumentAt(args, 2), QStringLiteral("second"));
    EXPECT_TRUE(argumentAt(args, 3).isNull()); // argv(argc)
    EXPECT_TRUE(argumentAt(args, -1).isNull());
}

TEST(CommandLine, ThisProcessArgumentsComeFromTheKernel)
{
    const QStringList args = processArguments();
    ASSERT_FALSE(args.isEmpty());
    // Both checks depend on the name of the test executable and fail if it is renamed. Only the
    // second asks for a slash before it, since the first argument may be a bare name.
    EXPECT_TRUE(args.constFirst().endsWith(QStringLiteral("hostsystem_tests")));
    EXPECT_TRUE(executablePath().endsWith(QStringLiteral("/hostsystem_tests")));
}

// Points HOME and the XDG folders at a temporary folder for one test.
class Environment : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        for (const char *name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "TMPDIR",
                                 "ProgramFiles", "LMF_REGISTRY_FILE"}) {
            // Values are saved before the first change. The flag records whether the variable
            // existed, because a variable set to an empty value must be restored as such and not
            // removed.
            m_saved.append({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
        }
        qputenv("HOME", home().toUtf8());
        qputenv("XDG_CONFIG_HOME", (home() + "/.config").toUtf8());
        qputenv("XDG_DATA_HOME", (home() + "/.local/share").toUtf8());
        qputenv("XDG_CACHE_HOME", (home() + "/.cache").toUtf8());
        // Registry reads and writes in these tests go to this file instead of the user's own
        // settings.
        qputenv("LMF_REGISTRY_FILE", (m_dir.path() + "/registry.ini").toUtf8());
        qunsetenv("ProgramFiles");
    }
    void TearDown() override
    {
        for (const Saved &s : m_saved) {
            if (s.set)
                qputenv(s.name, s.value);
            else
                qunsetenv(s.name);
        }
    }
    QString home() const { return m_dir.path() + "/home"; }

    struct Saved {
        const char *name;
        QByteArray value;
        bool set;
    };
    QTemporaryDir m_dir;
    QList<Saved> m_saved;
};

TEST_F(Environment, SpecialFoldersFollowTheDesktopsLocations)
{
    ASSERT_TRUE(QDir().mkpath(home() + "/.config"));
    QFile dirs(home() + "/.config/user-dirs.dirs");
    ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
    // Only documents and music are listed, so the other user folders in the table must come from
    // their default names.
    dirs.write("XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\nXDG_MUSIC_DIR=\"$HOME/Tunes\"\n");
    dirs.close();

    struct Case {
        int id;
        QString expected;
    };
    // Identifiers known but without a path expect an empty string. 0x26 gives /opt because the
    // fixture unsets ProgramFiles and starts without a registry file.
    const Case cases[] = {
        {0x05, home() + "/Papers"},     // documents, from the user's folder settings
        {0x0d, home() + "/Tunes"},      // music
        {0x10, home() + "/Desktop"},
        {0x00, home() + "/Desktop"},
        {0x27, home() + "/Pictures"},
        {0x0e, home() + "/Videos"},
        {0x15, home() + "/Templates"},
        {0x1a, home() + "/.config"},     // application data
        {0x1c, home() + "/.local/share"}, // local application data
        {0x14, home() + "/.local/share/fonts"},
        {0x20, home() + "/.cache"},
        {0x28, home()},
        {0x25, "/usr/bin"},
        {0x26, "/opt"},
        {0x04, ""},                     // printers: no file-system path
        {0x11, ""},                     // my computer
    };
    for (const Case &c : cases) {
        const QString path = specialFolderPath(c.id);
        EXPECT_EQ(path, c.expected) << "id " << c.id;
        // The comparison above would also accept null for an empty path, so this line keeps known
        // identifiers apart from the unknown ones below, which must give null.
        EXPECT_FALSE(path.isNull()) << "id " << c.id;
    }
    // 0x8005 is the documents identifier 0x05 with a high bit added; that bit is not masked off,
    // so the number counts as unknown.
    for (int unknown : {-1, 0x0f, 0x3c, 0x3e, 0x8005, 1000})
        EXPECT_TRUE(specialFolderPath(unknown).isNull()) << "id " << unknown;
}

TEST_F(Environment, ProgramDirectoryFromRegistryThenEnvironment)
{
    EXPECT_EQ(programDirectory(), QStringLiteral("/opt"));
    qputenv("ProgramFiles", "/srv/programs");
    EXPECT_EQ(programDirectory(), QStringLiteral("/srv/programs"));
    QFile ini(m_dir.path() + "/registry.ini");
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.close();
    ASSERT_TRUE(lmf::automation::SettingsRegistry::setValue(
        QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion"),
        QStringLiteral("ProgramFilesDir"), QStringLiteral("/usr/local/programs")));
    // ProgramFiles still says /srv/programs here, so the registry value wins over the environment.
    // The three different answers in one process also show that the result is not cached.
    EXPECT_EQ(programDirectory(), QStringLiteral("/usr/local/programs"));
    EXPECT_EQ(specialFolderPath(0x26), QStringLiteral("/usr/local/programs"));
}

TEST_F(Environment, TempDirectoryEndsWithSeparator)
{
    const QString tmp = m_dir.path() + "/tmp";
    ASSERT_TRUE(QDir().mkpath(tmp));
    qputenv("TMPDIR", tmp.toUtf8());
    // TMPDIR was set without a trailing slash, so the separator must be added.
    EXPECT_EQ(tempDirectory(), tmp + "/");
}

} // namespace
