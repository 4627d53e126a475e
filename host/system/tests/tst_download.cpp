/*
 * Calls download() against an HTTP server inside the test process and checks the returned code,
 * the written bytes and what remains in the target folder. The fixture gives every Download test
 * its own server and temporary folder. The server answers from socket signals on the thread that
 * calls download(), so it can reply only while that call lets Qt events run. The last test needs
 * no server and checks how network errors map to result codes.
 */
#include "download.h"
#include "qstringprinter.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

using namespace lmf::hostsystem;

namespace {

// A small HTTP server on a loopback port: /data answers 200 with a body of
// kBodySize bytes in several pieces, /redirect sends there, anything else 404.
class LoopbackServer : public QObject
{
public:
    static constexpr int kBodySize = 300000;

    LoopbackServer()
    {
        // The alphabet repeats after 26 bytes and 65536 % 26 is 16, so the second piece sent
        // starts with 'q', not 'a'. Pieces stored in the wrong order would therefore change the
        // content.
        for (int i = 0; i < kBodySize; ++i)
            m_body.append(char('a' + i % 26));
        // Port 0 lets the system pick a free port, so port() and url() mean something only after
        // this call.
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal can stand for several waiting sockets, so the queue is
            // drained until it returns null.
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                // The socket becomes a child of this object instead of the QTcpServer and lives as
                // long as this object does, so a pointer used as a key in m_requests cannot come
                // to mean a second connection.
                socket->setParent(this);
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
            }
        });
    }
    quint16 port() const { return m_server.serverPort(); }
    QString url(const char *path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(QLatin1String(path)); }
    const QByteArray &body() const { return m_body; }

private:
    void answer(QTcpSocket *socket)
    {
        QByteArray &request = m_requests[socket];
        request += socket->readAll();
        // A request may arrive in several reads. The bytes are gathered per socket, and nothing is
        // answered before the blank line that ends the headers.
        if (!request.contains("\r\n\r\n"))
            return;
        // "GET /data HTTP/1.1" splits into three parts, and part 1 is "/data". Without such a part
        // value() gives an empty array, which ends in the 404 branch.
        const QByteArray path = request.split(' ').value(1);
        if (path == "/data") {
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: "
                          + QByteArray::number(m_body.size()) + "\r\nConnection: close\r\n\r\n");
            // 300000 bytes go out as four pieces of 65536 and a last one of 37856, where mid()
            // stops at the end of the body.
            for (int at = 0; at < m_body.size(); at += 65536)
                socket->write(m_body.mid(at, 65536));
        } else if (path == "/redirect") {
            // The Location has no host, so the client must resolve it against the request's URL to
            // come back to this server.
            socket->write("HTTP/1.1 302 Found\r\nLocation: /data\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        } else {
            socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\nConnection: close\r\n\r\nnot found");
        }
        // The socket closes only after the bytes queued by write() are sent, so the body is not
        // cut off.
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QByteArray m_body;
    QHash<QTcpSocket *, QByteArray> m_requests;
};

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // The marker text keeps a file that cannot be opened apart from one that is empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

class Download : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString path(const char *name) const { return m_dir.path() + QLatin1Char('/') + QLatin1String(name); }
    // Hidden files count too, so a leftover with a leading dot would be noticed.
    int filesInFolder() const { return int(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).size()); }

    LoopbackServer m_server;
    QTemporaryDir m_dir;
};

TEST_F(Download, SuccessWritesTheFileAndReportsProgress)
{
    std::vector<std::pair<qint64, qint64>> reports;
    const int32_t result = download(m_server.url("/data"), path("out.bin"), [&](qint64 done, qint64 total) {
        reports.emplace_back(done, total);
        return true;
    });
    EXPECT_EQ(result, downloadcode::Ok);
    EXPECT_EQ(readFile(path("out.bin")), m_server.body());
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back(), std::make_pair(qint64(LoopbackServer::kBodySize), qint64(LoopbackServer::kBodySize)));
    // Equal neighbours are allowed: progress may repeat a value but must not go back.
    for (size_t i = 1; i < reports.size(); ++i)
        EXPECT_LE(reports[i - 1].first, reports[i].first);
    EXPECT_EQ(filesInFolder(), 1);
}

TEST_F(Download, ReplacesAnOldFileAndFollowsRedirects)
{
    QFile old(path("out.bin"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    EXPECT_EQ(download(m_server.url("/redirect"), path("out.bin")), downloadcode::Ok);
    EXPECT_EQ(readFile(path("out.bin")), m_server.body());
}

TEST_F(Download, CancelOnTheFirstProgressLeavesNoFile)
{
    int calls = 0;
    const int32_t result = download(m_server.url("/data"), path("out.bin"), [&](qint64, qint64) {
        ++calls;
        return false;
    });
    // This is 0x80004004 read as a signed 32-bit number. The literal pins the value itself, while
    // a later test compares a cancelled download with downloadcode::Abort.
    EXPECT_EQ(result, int32_t(-2147467260)); // E_ABORT
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(QFile::exists(path("out.bin")));
    EXPECT_EQ(filesInFolder(), 0);
}

TEST_F(Download, FailuresLeaveNoFileAndKeepAnOldOne)
{
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    // The system has just handed out this port, and after close() nothing listens on it, so a
    // connection is refused.
    const quint16 deadPort = closed.serverPort();
    closed.close();

    struct Case {
        const char *name;
        QString url;
        QString target;
        int32_t expected;
    };
    const Case cases[] = {
        {"404", m_server.url("/missing"), path("a.bin"), downloadcode::ObjectNotFound},
        {"unreachable port", QStringLiteral("http://127.0.0.1:%1/data").arg(deadPort), path("a.bin"),
         downloadcode::CannotConnect},
        {"no url", QString(), path("a.bin"), downloadcode::InvalidArg},
        {"no file", m_server.url("/data"), QString(), downloadcode::InvalidArg},
        {"not a url", QStringLiteral("::nonsense"), path("a.bin"), downloadcode::InvalidUrl},
        {"folder missing", m_server.url("/data"), path("nowhere/a.bin"), downloadcode::AccessDenied},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(download(c.url, c.target, [](qint64, qint64) { return true; }), c.expected);
        // The rows share one folder, so a file left by one row would make the following rows fail
        // as well.
        EXPECT_EQ(filesInFolder(), 0);
    }

    QFile old(path("kept.bin"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    EXPECT_EQ(download(m_server.url("/missing"), path("kept.bin")), downloadcode::ObjectNotFound);
    // Here the server does answer 200 and the callback cancels, so the old file has to survive a
    // transfer that had begun as well as the 404 above.
    EXPECT_EQ(download(m_server.url("/data"), path("kept.bin"), [](qint64, qint64) { return false; }),
              downloadcode::Abort);
    EXPECT_EQ(readFile(path("kept.bin")), "old");
    EXPECT_EQ(filesInFolder(), 1);
}

TEST(DownloadErrorCode, EveryNetworkErrorHasACode)
{
    using E = QNetworkReply::NetworkError;
    struct Case {
        E error;
        int32_t code;
    };
    // Several errors share a code: 404 and 410 both become ObjectNotFound. The numeric loop below
    // also passes values between the named errors, so an unknown number must not map to 0 either.
    const Case cases[] = {
        {E::NoError, 0},
        {E::ConnectionRefusedError, downloadcode::CannotConnect},
        {E::HostNotFoundError, downloadcode::ResourceNotFound},
        {E::TimeoutError, downloadcode::ConnectionTimeout},
        {E::SslHandshakeFailedError, downloadcode::SecurityProblem},
        {E::ContentNotFoundError, downloadcode::ObjectNotFound},
        {E::ContentGoneError, downloadcode::ObjectNotFound},
        {E::AuthenticationRequiredError, downloadcode::AuthenticationRequired},
        {E::ProtocolUnknownError, downloadcode::UnknownProtocol},
        {E::ContentAccessDenied, downloadcode::InvalidRequest},
        {E::InternalServerError, downloadcode::DownloadFailure},
        {E::ServiceUnavailableError, downloadcode::DownloadFailure},
        {E::TooManyRedirectsError, downloadcode::DownloadFailure},
        {E::UnknownContentError, downloadcode::DownloadFailure},
    };
    for (const Case &c : cases)
        EXPECT_EQ(downloadErrorCode(c.error), c.code) << int(c.error);
    // No error other than NoError reads as success.
    for (int e = 1; e < 500; ++e)
        EXPECT_NE(downloadErrorCode(E(e)), 0) << e;
}

} // namespace
