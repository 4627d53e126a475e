#include "regsvr.h"
#include "settingsregistry.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sstream>

namespace {

using lmf::automation::SettingsRegistry;

TEST(RegsvrCommand, UsageAndUnloadableLibrary)
{
    std::ostringstream out, err;
    EXPECT_EQ(lmf::regsvr::run({}, out, err), 2);
    EXPECT_NE(err.str().find("usage: corvalin_regsvr [-u] LIBRARY"), std::string::npos);
    std::ostringstream out2, err2;
    EXPECT_EQ(lmf::regsvr::run({QStringLiteral("-u"), QStringLiteral("/nonexistent/libnone.so")}, out2, err2), 1);
    EXPECT_NE(err2.str().find("DllUnregisterServer in /nonexistent/libnone.so could not be called"), std::string::npos) << err2.str();
    EXPECT_TRUE(out2.str().empty());
}

TEST(RegsvrCommand, HelpAndVersionGoToStandardOutput)
{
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
    void TearDown() override { qunsetenv("LMF_REGISTRY_FILE"); }

    struct Run
    {
        int exitCode = -1;
        QString out;
        QString err;
    };
    Run run(const QString &program, const QStringList &args)
    {
        QProcess p;
        p.setProcessEnvironment(m_env);
        p.setWorkingDirectory(m_dir.path());
        p.start(program, args);
        EXPECT_TRUE(p.waitForFinished(60000)) << program.toStdString();
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
    }
    QString script(const QString &name, const QString &text)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
        return path;
    }

    QTemporaryDir m_dir;
    QString m_registry;
    QProcessEnvironment m_env;
};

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
    EXPECT_TRUE(SettingsRegistry::value(QStringLiteral("HKEY_CLASSES_ROOT\\wshCommonDialogs.ucCD\\CLSID")).has_value());

    Run used = run(QStringLiteral(LMF_SCRIPT_RUNNER), {vbs, QStringLiteral("Main"), work});
    ASSERT_EQ(used.exitCode, 0) << used.err.toStdString();
    EXPECT_EQ(used.out, QStringLiteral("lmfSystemUtilities True hello saved.txt\n"));
    Run usedJs = run(QStringLiteral(LMF_SCRIPT_RUNNER), {js, QStringLiteral("main"), work});
    ASSERT_EQ(usedJs.exitCode, 0) << usedJs.err.toStdString();
    EXPECT_EQ(usedJs.out, QStringLiteral("true true\n"));

    Run unreg = run(QStringLiteral(LMF_REGSVR), {QStringLiteral("-u"), library});
    ASSERT_EQ(unreg.exitCode, 0) << unreg.err.toStdString();
    EXPECT_FALSE(SettingsRegistry::keyExists(QStringLiteral("HKEY_CLASSES_ROOT\\LMF.lmfSystemUtilities")));
    EXPECT_FALSE(SettingsRegistry::keyExists(QStringLiteral("HKEY_CLASSES_ROOT\\CLSID\\{FCDC8AB8-0191-43F9-9AB9-A62A4858698A}")));
    EXPECT_FALSE(SettingsRegistry::keyExists(QStringLiteral("HKEY_CLASSES_ROOT\\TypeLib\\{0B6F6BFE-D603-4869-A190-3E05AB42F14A}")));
    Run after = run(QStringLiteral(LMF_SCRIPT_RUNNER), {vbs, QStringLiteral("Main"), work});
    EXPECT_EQ(after.exitCode, 1);
}

TEST_F(Registration, LibraryWithoutExportsFails)
{
    const QString notComponent = QStringLiteral(LMF_REGSVR); // an executable: dlopen refuses it
    Run r = run(QStringLiteral(LMF_REGSVR), {notComponent});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("could not be called"))) << r.err.toStdString();
}

#endif

} // namespace
