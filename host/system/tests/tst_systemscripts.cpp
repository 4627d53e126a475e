// The system members called from scripts: corvalin_script runs the scripts in
// scripts/ with an owner-less `external`, as the host runs packaged scripts.

#include "qstringprinter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// What one script run left behind. The output is trimmed, so a final line end does not matter, but
// err stays raw and even a stray newline there fails a comparison with an empty string.
struct ScriptRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// Each test gets a fresh temporary directory holding its home, tmp and work folders. run() points
// the child process at them, so settings and files of one test do not reach the next.
class SystemScripts : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QDir().mkpath(home());
        QDir().mkpath(m_dir.path() + "/tmp");
        QDir().mkpath(work());
    }
    QString home() const { return m_dir.path() + "/home"; }
    QString work() const { return m_dir.path() + "/work"; }

    // Runs FUNCTION of the script with ARGUMENT, letting this thread's events
    // (the test's HTTP server) run meanwhile.
    ScriptRun run(const char *script, const char *function, const QString &argument, const QStringList &extra = {})
    {
        QProcess process;
        // Starts from the real environment so that things like PATH survive, then redirects the
        // folders that a script could read or write.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home());
        env.insert("XDG_CONFIG_HOME", home() + "/.config");
        env.insert("XDG_DATA_HOME", home() + "/.local/share");
        env.insert("XDG_CACHE_HOME", home() + "/.cache");
        env.insert("TMPDIR", m_dir.path() + "/tmp");
        env.insert("LMF_REGISTRY_FILE", m_dir.path() + "/registry.ini");
        // Dropped so that a value set on the machine running the tests cannot reach the script.
        env.remove("ProgramFiles");
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(work());
        // The arguments go as a list, with no shell between, so spaces and quotes in the argument
        // arrive unchanged.
        process.start(QStringLiteral(CORVALIN_SCRIPT_PATH),
                      QStringList{QStringLiteral(LMF_TEST_DATA_DIR "/scripts/") + QLatin1String(script),
                                  QLatin1String(function), argument} + extra);
        QElapsedTimer timer;
        timer.start();
        // Waits in short turns, because the download test's server lives in this thread and
        // answers only while events are processed here. One long waitForFinished() would leave the
        // child waiting for its reply. The loop gives up after 60 seconds.
        while (process.state() != QProcess::NotRunning && timer.elapsed() < 60000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            process.waitForFinished(10);
        }
        ScriptRun r;
        r.exitCode = process.exitCode();
        r.out = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
        r.err = QString::fromUtf8(process.readAllStandardError());
        return r;
    }

    QTemporaryDir m_dir;
};

TEST_F(SystemScripts, PathsFromJScript)
{
    const ScriptRun r = run("system.js", "paths", work());
    EXPECT_EQ(r.err, QString());
    EXPECT_EQ(r.out, QStringLiteral("C:/temp/a/b|/server/share|/tmp/x|[]|[]"));
}

TEST_F(SystemScripts, FilesFromJScript)
{
    const ScriptRun r = run("system.js", "files", work());
    EXPECT_EQ(r.err, QString());
    EXPECT_EQ(r.out, QStringLiteral("true|true|true|true|true|false|32|16|-1|true|true|-1"));
}

TEST_F(SystemScripts, FilesFromVBScript)
{
    const ScriptRun r = run("system.vbs", "Files", work());
    EXPECT_EQ(r.err, QString());
    // VBScript writes its booleans as True where JScript writes true, hence the different spelling
    // from the JScript test.
    EXPECT_EQ(r.out, QStringLiteral("True|True|True|True|32|True|C:/temp/a/b"));
    EXPECT_FALSE(QFileInfo::exists(work() + "/v"));
}

TEST_F(SystemScripts, MissingArgumentsFailQuietly)
{
    const ScriptRun r = run("system.js", "missingArguments", work());
    // Calls with too few arguments must give ordinary failure values, not a script error, so the
    // exit code and the error output are checked as well.
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, QString());
    EXPECT_EQ(r.out, QStringLiteral("false|false|false|false|-1|false|false|-1|-2147024809|[]"));
}

TEST_F(SystemScripts, ProgramAndFolders)
{
    // The space and the lone quote show how an argument survives: parts[4] is the raw text, while
    // the command line in parts[5] wraps it in quotes and writes the inner quote as \".
    const ScriptRun r = run("system.js", "program", QStringLiteral("x \"y z"));
    EXPECT_EQ(r.err, QString());
    const QStringList parts = r.out.split(QLatin1Char('|'));
    // Stops the test here on a wrong count, since the indexing below needs all 14 parts.
    ASSERT_EQ(parts.size(), 14) << r.out.toStdString();
    EXPECT_EQ(parts[0], "4");          // program, file, function, argument
    EXPECT_EQ(parts[1], "true");       // argv(0) is the program
    EXPECT_EQ(parts[2], "[]");
    EXPECT_EQ(parts[3], "[]");
    EXPECT_EQ(parts[4], "x \"y z");
    EXPECT_TRUE(parts[5].endsWith(QStringLiteral("/system.js program \"x \\\"y z\""))) << parts[5].toStdString();
    // The temporary folder ends in a slash; the working folder in the next check does not.
    EXPECT_EQ(parts[6], m_dir.path() + "/tmp/");
    EXPECT_EQ(parts[7], work());
    EXPECT_EQ(parts[8], "/usr/bin");
    EXPECT_EQ(parts[9], "/usr");
    EXPECT_EQ(parts[10], "/opt");
    EXPECT_EQ(parts[11], home() + "/Documents");
    EXPECT_EQ(parts[12], "[]");
    EXPECT_EQ(parts[13], "[]");
}

TEST_F(SystemScripts, DialogsWithoutAWindowGiveNothing)
{
    const ScriptRun r = run("system.js", "dialogs", work());
    EXPECT_EQ(r.err, QString());
    EXPECT_EQ(r.out, QStringLiteral("[][][]"));
}

// A loopback HTTP server with one file, /data, of 100000 bytes.
class OneFileServer
{
public:
    OneFileServer()
    {
        // Port 0 lets the system choose a free port, which url() then reads back from the server.
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    // A request may arrive in pieces. peek() leaves the bytes in the buffer, so
                    // the next readyRead sees the request from its start, until the empty line
                    // that ends the headers is there.
                    if (!socket->peek(4096).contains("\r\n\r\n"))
                        return;
                    const QByteArray request = socket->readAll();
                    // The space after /data makes the match exact: a path such as /data2 gets the
                    // 404.
                    if (request.startsWith("GET /data ")) {
                        socket->write("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\nConnection: close\r\n\r\n");
                        socket->write(QByteArray(100000, 'z'));
                    } else {
                        socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                    }
                    // Closes only after the pending bytes are written, so the full 100000 bytes
                    // still go out.
                    socket->disconnectFromHost();
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QString url(const char *path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path); }

private:
    QTcpServer m_server;
};

TEST_F(SystemScripts, DownloadWithScriptCallbacks)
{
    OneFileServer server;
    struct Case {
        const char *script;
        const char *function;
        const char *path;
        QString expected;
        bool fileWritten;
    };
    const Case cases[] = {
        {"system.js", "download", "/data", "0|100000/100000", true},
        {"system.js", "downloadCancel", "/data", "-2147467260|1", false},
        {"system.vbs", "Download", "/data", "0|100000/100000", true},
        {"system.vbs", "DownloadCancel", "/data", "-2147467260", false},
        {"system.js", "downloadResult", "/missing", "-2146697210", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.script) + " " + c.function + " " + c.path);
        const QString target = work() + "/got.bin";
        // Every case uses the same target, so a file from the case before would otherwise pass for
        // this one's result.
        QFile::remove(target);
        // The URL and the target path travel as one script argument, separated by a space.
        const ScriptRun r = run(c.script, c.function, server.url(c.path) + " " + target);
        EXPECT_EQ(r.err, QString());
        EXPECT_EQ(r.out, c.expected);
        EXPECT_EQ(QFileInfo(target).exists(), c.fileWritten);
        if (c.fileWritten) {
            EXPECT_EQ(QFileInfo(target).size(), 100000);
        }
        // Hidden files count too, so a partial download left under another name fails the case.
        // Only got.bin may remain, and only after a success.
        EXPECT_EQ(QDir(work()).entryList(QDir::Files | QDir::Hidden).size(), c.fileWritten ? 1 : 0);
    }
}

} // namespace
