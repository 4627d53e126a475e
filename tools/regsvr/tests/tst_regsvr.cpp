/*
 * Checks the registration command in two ways: by calling run() with string streams for usage,
 * help and load errors, and by starting the built program in new processes for everything that
 * touches a registry. The second group shares a fixture that points each child process and the
 * test process at one registry file in a temporary folder, so a child's writes can be read back
 * here through SettingsRegistry. Those tests are built only when LMF_UTILITIES_LIBRARY is defined.
 * They cover a full register and unregister cycle, preservation of other lines, refusal of
 * unusable files, and two overlapping registrations.
 */
#include "regsvr.h"
#include "settingsregistry.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>

#include <sstream>

namespace {

using lmf::automation::SettingsRegistry;

TEST(RegsvrCommand, UsageAndUnloadableLibrary)
{
    std::ostringstream out, err;
    EXPECT_EQ(lmf::regsvr::run({}, out, err), 2);
    EXPECT_NE(err.str().find("usage: corvalin_regsvr [-u] LIBRARY"), std::string::npos);
    std::ostringstream out2, err2;
    // A missing path fails the stat() in run(), so it is not refused as a folder or device. It
    // goes on to the load, whose error gives exit code 1, not the 2 of a bad command line.
    EXPECT_EQ(lmf::regsvr::run({QStringLiteral("-u"), QStringLiteral("/nonexistent/libnone.so")}, out2, err2), 1);
    EXPECT_NE(err2.str().find("DllUnregisterServer in /nonexistent/libnone.so could not be called"), std::string::npos) << err2.str();
    EXPECT_TRUE(out2.str().empty());
}

TEST(RegsvrCommand, HelpAndVersionGoToStandardOutput)
{
    // Both options return while the arguments are still being read, so neither needs a library
    // name.
    for (const char *option : {"--help", "--version"}) {
        std::ostringstream out, err;
        EXPECT_EQ(lmf::regsvr::run({QString::fromLatin1(option)}, out, err), 0) << option;
        EXPECT_NE(out.str().find("corvalin_regsvr"), std::string::npos) << option;
        EXPECT_TRUE(err.str().empty()) << option;
    }
}

#ifdef LMF_UTILITIES_LIBRARY

// Every step runs in a new process with the registry file in a temporary
// folder, as a user's own registration would.
class Registration : public testing::Test
{
protected:
    // The registry variable is set twice: in m_env for the child processes, and in this process
    // because the tests query SettingsRegistry directly. TMPDIR puts the command's private
    // registry copy under m_dir too, so a leftover would show in a listing of that folder.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_registry = m_dir.filePath(QStringLiteral("registry.ini"));
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert(QStringLiteral("LMF_REGISTRY_FILE"), m_registry);
        m_env.insert(QStringLiteral("HOME"), m_dir.path());
        m_env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
        m_env.insert(QStringLiteral("TMPDIR"), m_dir.path());
        qputenv("LMF_REGISTRY_FILE", m_registry.toLocal8Bit());
    }
    // Runs before m_dir is destroyed, so no later test inherits a path into a deleted folder.
    void TearDown() override { qunsetenv("LMF_REGISTRY_FILE"); }

    struct Run
    {
        int exitCode = -1;
        QString out;
        QString err;
    };
    // Runs a program to its end in the temporary folder. A start failure or a run over 60 seconds
    // is recorded with EXPECT, since ASSERT cannot be used in a function that returns a value; the
    // caller still gets a Run to examine.
    Run run(const QString &program, const QStringList &args)
    {
        QProcess p;
        p.setProcessEnvironment(m_env);
        p.setWorkingDirectory(m_dir.path());
        p.start(program, args);
        EXPECT_TRUE(p.waitForFinished(60000)) << program.toStdString();
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
    }
    // The file is closed when f leaves scope, so its text is on hand before a child process opens
    // the returned path.
    QString script(const QString &name, const QString &text)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
        return path;
    }

    QTemporaryDir m_dir;
    // Only a path at first: SetUp() creates no file, so a test that plants none starts from an
    // empty registry.
    QString m_registry;
    QProcessEnvironment m_env;
};

// The same script runs before registration, after it and after unregistration. The two failures
// show that the success in between comes from the registry entries alone.
TEST_F(Registration, RegisterCreateByNameUnregister)
{
    const QString library = QStringLiteral(LMF_UTILITIES_LIBRARY);
    const QString vbs = script(QStringLiteral("use.vbs"), QStringLiteral(R"(
Function Main(arg)
    Dim u
    Set u = CreateObject("LMF.lmfSystemUtilities")
    u.vbSaveTextFile arg & "/saved.txt", "  hello  "
    Main = TypeName(u) & " " & u.vbFileExists(arg & "/saved.txt") & " " & u.vbReadFile(arg & "/saved.txt") & " " & u.vbGetFileNames(arg)
End Function
)"));
    const QString js = script(QStringLiteral("use.js"), QStringLiteral(R"(
function main(arg) {
    var u = new ActiveXObject("LMF.lmfSystemUtilities");
    var d = new ActiveXObject("Scripting.Dictionary");
    d.Add("a", u.vbFolderExists(arg));
    return d.Item("a") + " " + u.samePath("C:\\Temp", "c:\\temp");
}
)"));

    // A folder of its own, because vbGetFileNames lists it: m_dir also holds the scripts and the
    // registry, while here saved.txt is the one name expected.
    const QString work = m_dir.filePath(QStringLiteral("work"));
    ASSERT_TRUE(QDir().mkpath(work));
    // Not registered yet: creating by name fails in the script.
    Run before = run(QStringLiteral(LMF_SCRIPT_RUNNER), {vbs, QStringLiteral("Main"), work});
    EXPECT_EQ(before.exitCode, 1) << before.err.toStdString();
    EXPECT_TRUE(before.err.contains(QStringLiteral("ActiveX component can't create object"))) << before.err.toStdString();

    Run reg = run(QStringLiteral(LMF_REGSVR), {library});
    ASSERT_EQ(reg.exitCode, 0) << reg.err.toStdString();
    EXPECT_EQ(reg.out.trimmed(), QStringLiteral("DllRegisterServer in ") + library + QStringLiteral(" succeeded."));
    EXPECT_EQ(SettingsRegistry::value(QStringLiteral("HKEY_CLASSES_ROOT\\LMF.lmfSystemUtilities\\CLSID")),
              QStringLiteral("{FCDC8AB8-0191-43F9-9AB9-A62A4858698A}"));
    EXPECT_EQ(SettingsRegistry::value(QStringLiteral("HKEY_CLASSES_ROOT\\CLSID\\{FCDC8AB8-0191-43F9-9AB9-A62A4858698A}\\InprocServer32")),
              library);
    EXPECT_EQ(SettingsRegistry::value(QStringLiteral("HKEY_CLASSES_ROOT\\CLSID\\{FCDC8AB8-0191-43F9-9AB9-A62A4858698A}\\TypeLib")),
              QStringLiteral("{0B6F6BFE-D603-4869-A190-3E05AB42F14A}"));
    // A second class of the same library, to show that registration does not stop at the first.
    EXPECT_TRUE(SettingsRegistry::value(QStringLiteral("HKEY_CLASSES_ROOT\\wshCommonDialogs.ucCD\\CLSID")).has_value());

    Run used = run(QStringLiteral(LMF_SCRIPT_RUNNER), {vbs, QStringLiteral("Main"), work});
    ASSERT_EQ(used.exitCode, 0) << used.err.toStdString();
    // The script saved "  hello  " with spaces around it, and the expected text has them trimmed.
    EXPECT_EQ(used.out, QStringLiteral("lmfSystemUtilities True hello saved.txt\n"));
    Run usedJs = run(QStringLiteral(LMF_SCRIPT_RUNNER), {js, QStringLiteral("main"), work});
    ASSERT_EQ(usedJs.exitCode, 0) << usedJs.err.toStdString();
    // Paths keep their case on this platform: these two name different folders.
    EXPECT_EQ(usedJs.out, QStringLiteral("true false\n"));

    Run unreg = run(QStringLiteral(LMF_REGSVR), {QStringLiteral("-u"), library});
    ASSERT_EQ(unreg.exitCode, 0) << unreg.err.toStdString();
    // The name, the class and the type library have separate keys. The failing script below would
    // not reveal a leftover class or type library key, so each is checked here.
    EXPECT_FALSE(SettingsRegistry::keyExists(QStringLiteral("HKEY_CLASSES_ROOT\\LMF.lmfSystemUtilities")));
    EXPECT_FALSE(SettingsRegistry::keyExists(QStringLiteral("HKEY_CLASSES_ROOT\\CLSID\\{FCDC8AB8-0191-43F9-9AB9-A62A4858698A}")));
    EXPECT_FALSE(SettingsRegistry::keyExists(QStringLiteral("HKEY_CLASSES_ROOT\\TypeLib\\{0B6F6BFE-D603-4869-A190-3E05AB42F14A}")));
    Run after = run(QStringLiteral(LMF_SCRIPT_RUNNER), {vbs, QStringLiteral("Main"), work});
    EXPECT_EQ(after.exitCode, 1);
}

TEST_F(Registration, LibraryWithoutExportsFails)
{
    // It is a regular file, so it passes the file type check in run() and the failure has to come
    // from the attempt to load it.
    const QString notComponent = QStringLiteral(LMF_REGSVR); // an executable: dlopen refuses it
    Run r = run(QStringLiteral(LMF_REGSVR), {notComponent});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("could not be called"))) << r.err.toStdString();
}

// Another program's lines (a Latin-1 value, a comment, its own layout) are
// kept byte for byte through a registration and an unregistration; only the
// library's own values change.
TEST_F(Registration, OtherValuesAreKeptByteForByte)
{
    const QString library = QStringLiteral(LMF_UTILITIES_LIBRARY);
    // The byte e9 alone is not valid UTF-8, so decoding and re-encoding the file would change it.
    // The uneven spacing and the comment would likewise be lost if QSettings rewrote the file.
    const QByteArray foreign = QByteArray("; kept by another program\n[Other]\nname=caf\xe9\nspaced = two  words \n\n"
                                          "[HKEY_CLASSES_ROOT]\nunrelated\\.key=true\n");
    {
        QFile f(m_registry);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(foreign);
    }
    ::chmod(QFile::encodeName(m_registry).constData(), 0640);
    auto lines = [this] {
        QFile f(m_registry);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll().split('\n');
    };

    Run reg = run(QStringLiteral(LMF_REGSVR), {library});
    ASSERT_EQ(reg.exitCode, 0) << reg.err.toStdString();
    const QList<QByteArray> after = lines();
    // Looks for each line anywhere in the file, since new values may be added between them. Order
    // is checked after the unregistration.
    for (const QByteArray &line : foreign.split('\n'))
        EXPECT_TRUE(after.contains(line)) << line.toStdString();
    EXPECT_EQ(SettingsRegistry::value(QStringLiteral("HKEY_CLASSES_ROOT\\LMF.lmfSystemUtilities\\CLSID")),
              QStringLiteral("{FCDC8AB8-0191-43F9-9AB9-A62A4858698A}"));
    struct stat st {};
    // lstat() does not follow links, so a link left in place of the file would be noticed. The
    // mode must still be the 0640 set above, although the file has been replaced.
    ASSERT_EQ(::lstat(QFile::encodeName(m_registry).constData(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    Run unreg = run(QStringLiteral(LMF_REGSVR), {QStringLiteral("-u"), library});
    ASSERT_EQ(unreg.exitCode, 0) << unreg.err.toStdString();
    QFile f(m_registry);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray left = f.readAll();
    // A prefix test rather than equality: the foreign text must be intact and in order, but
    // something may follow it.
    EXPECT_TRUE(left.startsWith(foreign)) << left.toStdString();
    EXPECT_FALSE(SettingsRegistry::keyExists(QStringLiteral("HKEY_CLASSES_ROOT\\LMF.lmfSystemUtilities")));
}

// A registry file that cannot be read as one, or that is no regular file,
// is left exactly as it was, with a message that names it; nothing waits on
// a FIFO.
TEST_F(Registration, AnUnusableRegistryFileIsLeftUntouched)
{
    const QString library = QStringLiteral(LMF_UTILITIES_LIBRARY);
    QByteArray noise(4000, '\0');
    // A fixed seed gives the same bytes on every run. Unsigned arithmetic wraps at 32 bits, and
    // the top byte is kept because the low bits of such a generator repeat quickly: the first
    // state is 3429651764, giving the byte 204.
    quint32 state = 7;
    for (char &c : noise) {
        state = state * 1103515245u + 12345u;
        c = char(state >> 24);
    }
    const QString victim = m_dir.filePath(QStringLiteral("victim.ini"));
    const struct {
        const char *name;
        std::function<void()> plant;
        const char *reason;
    } rows[] = {
        {"random bytes", [&] { QFile f(m_registry); f.open(QIODevice::WriteOnly); f.write(noise); }, "is not a settings file"},
        {"a line that is no value", [&] { QFile f(m_registry); f.open(QIODevice::WriteOnly); f.write("[a]\nno equals sign\n"); }, "line 2"},
        {"a link to another file", [&] { QFile::link(victim, m_registry); }, "symbolic link"},
        {"a FIFO", [&] { ::mkfifo(QFile::encodeName(m_registry).constData(), 0600); }, "not a regular file"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Removes the link itself, not the file it points to, so the next row can plant its own.
        QFile::remove(m_registry);
        {
            QFile f(victim);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("[Other]\nname=caf\xe9\n");
        }
        row.plant();
        // Only a plain file is read: opening the FIFO would block this process. isFile() follows
        // links, hence the separate link test.
        const QByteArray before = QFileInfo(m_registry).isFile() && !QFileInfo(m_registry).isSymLink()
                                      ? [&] { QFile f(m_registry); f.open(QIODevice::ReadOnly); return f.readAll(); }()
                                      : QByteArray();
        Run reg = run(QStringLiteral(LMF_REGSVR), {library});
        EXPECT_EQ(reg.exitCode, 1);
        EXPECT_TRUE(reg.err.contains(m_registry)) << reg.err.toStdString();
        EXPECT_TRUE(reg.err.contains(QLatin1String(row.reason))) << reg.err.toStdString();
        EXPECT_TRUE(reg.err.contains(QStringLiteral("left untouched"))) << reg.err.toStdString();
        QFile v(victim);
        ASSERT_TRUE(v.open(QIODevice::ReadOnly));
        EXPECT_EQ(v.readAll(), QByteArray("[Other]\nname=caf\xe9\n"));
        // Empty for the link and the FIFO. For the link, the unchanged victim file is the
        // evidence.
        if (!before.isEmpty()) {
            QFile f(m_registry);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), before);
        }
    }
    QFile::remove(m_registry);
    QDir dir(m_dir.path());
    // With the registry gone only the victim may remain, so a stray temporary copy or lock file
    // fails the test. The System flag makes special files such as a FIFO show up.
    const QStringList left = dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    EXPECT_EQ(left, QStringList{"victim.ini"}) << left.join(u' ').toStdString();
}

TEST_F(Registration, AFifoAsTheLibraryIsNotLoaded)
{
    const QString fifo = m_dir.filePath(QStringLiteral("lib.so"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Nothing ever writes to this FIFO, so loading it would hang. run() refuses it before it looks
    // at the registry, which is why no registry file exists afterwards.
    Run reg = run(QStringLiteral(LMF_REGSVR), {fifo});
    EXPECT_EQ(reg.exitCode, 1);
    EXPECT_TRUE(reg.err.contains(fifo + QStringLiteral(" is not a library file"))) << reg.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(m_registry));
}

// Two registrations at once: the second waits for the first to replace the
// registry file, so neither drops the other's entry. The first is held inside
// its registration until the second has either finished (no lock) or said it
// waits.
TEST_F(Registration, TwoRegistrationsAtOnceKeepBothEntries)
{
    // The library names its entry after its own file, so two copies of one build write two
    // different keys: holdfirst and holdsecond. Only the first gets a .hold file and stops.
    const QString first = m_dir.filePath(QStringLiteral("holdfirst.so"));
    const QString second = m_dir.filePath(QStringLiteral("holdsecond.so"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(LMF_HOLD_LIBRARY), first));
    ASSERT_TRUE(QFile::copy(QStringLiteral(LMF_HOLD_LIBRARY), second));
    m_env.insert(QStringLiteral("LMF_HOLD_FOLDER"), m_dir.path());
    auto touch = [&](const QString &name) {
        QFile f(m_dir.filePath(name));
        return f.open(QIODevice::WriteOnly);
    };
    ASSERT_TRUE(touch(QStringLiteral("holdfirst.hold")));

    QProcess a;
    a.setProcessEnvironment(m_env);
    a.start(QStringLiteral(LMF_REGSVR), {first});
    // The entered file appears from inside DllRegisterServer, when the first process already has
    // the lock and has read the registry. If that process ends early, the test fails instead of
    // polling forever.
    while (!QFile::exists(m_dir.filePath(QStringLiteral("holdfirst.entered"))))
        ASSERT_FALSE(a.waitForFinished(10)) << a.readAllStandardError().toStdString();

    QProcess b;
    b.setProcessEnvironment(m_env);
    b.start(QStringLiteral(LMF_REGSVR), {second});
    QByteArray bErr;
    // Output is gathered because the message may arrive in pieces.
    while (b.state() != QProcess::NotRunning && !bErr.contains("waiting for another registration")) {
        b.waitForReadyRead(10);
        bErr += b.readAllStandardError();
    }
    ASSERT_TRUE(touch(QStringLiteral("release")));
    ASSERT_TRUE(a.waitForFinished(60000));
    // The state is tested first because waitForFinished() returns false for a process that has
    // already ended.
    ASSERT_TRUE(b.state() == QProcess::NotRunning || b.waitForFinished(60000));
    bErr += b.readAllStandardError();
    EXPECT_EQ(a.exitCode(), 0) << a.readAllStandardError().toStdString();
    EXPECT_EQ(b.exitCode(), 0) << bErr.toStdString();
    EXPECT_TRUE(bErr.contains("waiting for another registration to finish with " + m_registry.toUtf8())) << bErr.toStdString();
    EXPECT_EQ(SettingsRegistry::value(QStringLiteral("HKEY_CLASSES_ROOT\\LmfHold\\holdfirst")), first);
    EXPECT_EQ(SettingsRegistry::value(QStringLiteral("HKEY_CLASSES_ROOT\\LmfHold\\holdsecond")), second);
}

#endif

} // namespace
