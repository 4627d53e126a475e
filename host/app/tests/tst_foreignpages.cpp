// A foreign web page shown in the host, served by a real HTTP server of its
// own, against both content channels: it reads no archive entry, calls no
// packaged script, and cannot make a script's result run as the
// application's own page. The application's own pages keep all of it.
#include "hostapplication.h"
#include "hostpage.h"
#include "hostwindow.h"
#include "kzapschemehandler.h"
#include "pagewaits.h"
#include "scriptsupport.h"
#include "scripteddialogservice.h"
#include "windowexternals.h"

#include "archivetestutil.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineProfile>

#include <gtest/gtest.h>

using namespace lmf::host;
using lmf::archive::MemoryResources;
using lmf::archive::testing::buildArchive;
using lmf::dialogs::ScriptedDialogService;

namespace {

const bool schemeDeclared = (KzapSchemeHandler::registerScheme(), true);

using lmf::test::evaluate;
using lmf::test::waitFor;

// A web server somewhere else: every GET gets the same page.
class ForeignServer : public QObject
{
public:
    explicit ForeignServer(QByteArray page) : m_page(std::move(page))
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    if (!socket->readAll().contains("\r\n\r\n"))
                        return;
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: "
                                  + QByteArray::number(m_page.size()) + "\r\nConnection: close\r\n\r\n" + m_page);
                    socket->disconnectFromHost();
                });
            }
        });
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/page.htm").arg(m_server.serverPort())); }

private:
    QByteArray m_page;
    QTcpServer m_server;
};

QString jsString(const QString &text)
{
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array) + QStringLiteral("[0]");
}

// The page script of both sides: reads an entry and calls a script with
// XHR, then frames a script address whose result is markup that writes a
// file through `external`. The script reverses its argument, so the markup
// goes in reversed. `base` is the channel's origin.
QString probeScript(const QString &base, const QString &target)
{
    QString markup = QStringLiteral("<script>external.WriteTextFile('%1','x')</script>").arg(target);
    std::reverse(markup.begin(), markup.end());
    return QStringLiteral(R"JS(
window.probe = {};
function ask(name, address) {
    var q = new XMLHttpRequest();
    q.open('GET', address);
    q.onload = function () { probe[name] = q.status + ' ' + q.responseText; };
    q.onerror = function () { probe[name] = 'failed'; };
    q.send();
}
ask('entry', '%1/resource/secret.txt');
ask('call', '%1/script/tools.js?Echo&x');
var frame = document.createElement('iframe');
frame.onload = function () { probe.framed = true; };
frame.src = '%1/script/tools.js?Reverse&' + encodeURIComponent(%2);
document.body.appendChild(frame);
)JS")
        .arg(base, jsString(markup));
}

// Sends the page to a script address that writes `target` when its result
// runs as a page.
QString navigationScript(const QString &base, const QString &target)
{
    QString markup = QStringLiteral("<script>external.WriteTextFile('%1','x')</script>").arg(target);
    std::reverse(markup.begin(), markup.end());
    return QStringLiteral("location.href = '%1/script/tools.js?Reverse&' + encodeURIComponent(%2); 1")
        .arg(base, jsString(markup));
}

struct Channel
{
    Channel()
    {
        lmf::externals::registerScriptSupport();
        installHostExternals(host, nullptr, &ownerless,
                             [](QWidget *) { return std::make_unique<ScriptedDialogService>(); });
    }
    ~Channel() { removeHostExternals(); }
    Channel(const Channel &) = delete;
    Channel &operator=(const Channel &) = delete;

    ScriptedDialogService ownerless;
    QWebEngineProfile profile;
    HostApplication host{ownerless, &profile};
};

TEST(ForeignPages, GetNothingFromEitherContentChannel)
{
    ASSERT_TRUE(schemeDeclared);
    for (int mode : {0, 1}) {
        SCOPED_TRACE(QStringLiteral("serving mode %1").arg(mode).toStdString());
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        MemoryResources resources = buildArchive(
            {
                {"index.htm", "<html><head><title>Own</title></head><body>own</body></html>"},
                {"secret.txt", "the secret"},
                {"tools.js", "function Echo(s) { return 'echo:' + s; }\n"
                             "function Reverse(s) { return decodeURIComponent(s).split('').reverse().join(''); }\n"},
            },
            std::uint32_t(mode));
        Channel setup;
        ASSERT_EQ(setup.host.start(&resources), 0);
        HostWindow *w = setup.host.createMainWindow();
        ASSERT_TRUE(waitFor([&] { return w->windowTitle() == QLatin1String("Own"); }));
        const QString base = setup.host.startUrl().toString(QUrl::RemovePath | QUrl::RemoveQuery);

        // The application's own page reads, calls, and may run a result.
        const QString ownWrite = dir.filePath("own.txt");
        evaluate(w, probeScript(base, ownWrite));
        ASSERT_TRUE(waitFor([&] { return evaluate(w, "probe.entry && probe.call && probe.framed").toBool(); }));
        EXPECT_EQ(evaluate(w, "probe.entry").toString(), "200 the secret");
        EXPECT_EQ(evaluate(w, "probe.call").toString(), "200 echo:x");
        EXPECT_TRUE(waitFor([&] { return QFileInfo::exists(ownWrite); })) << "the probe works as own content";

        // The same from a page of a server elsewhere: nothing.
        ForeignServer foreign("<html><head><title>Foreign</title></head><body>foreign</body></html>");
        w->page()->load(foreign.url());
        ASSERT_TRUE(waitFor([&] { return w->windowTitle() == QLatin1String("Foreign"); }));
        const QString foreignWrite = dir.filePath("foreign.txt");
        evaluate(w, probeScript(base, foreignWrite));
        ASSERT_TRUE(waitFor([&] { return evaluate(w, "probe.entry && probe.call").toBool(); }));
        (void)waitFor([&] { return evaluate(w, "probe.framed").toBool(); }, 5000);
        EXPECT_EQ(evaluate(w, "probe.entry").toString(), "failed");
        EXPECT_EQ(evaluate(w, "probe.call").toString(), "failed");

        // Nor may it send the window itself there.
        const QString navigatedWrite = dir.filePath("navigated.txt");
        QSignalSpy loaded(w->page(), &QWebEnginePage::loadFinished);
        evaluate(w, navigationScript(base, navigatedWrite));
        ASSERT_TRUE(loaded.wait(10000));
        // The bridge writes within the calling script's run: the navigated
        // page's scripts ran before it finished loading, and the foreign
        // page's frame went with that page.
        ASSERT_TRUE(lmf::test::settle());
        EXPECT_FALSE(QFileInfo::exists(foreignWrite));
        EXPECT_FALSE(QFileInfo::exists(navigatedWrite));
        EXPECT_EQ(evaluate(w, "typeof external.KZA").toString(), "undefined");

        // And the own content works again afterwards.
        w->page()->load(setup.host.startUrl());
        ASSERT_TRUE(waitFor([&] { return w->windowTitle() == QLatin1String("Own"); }));
        EXPECT_TRUE(waitFor([&] { return evaluate(w, "window.external && external.KZA === true").toBool(); }));
    }
}

} // namespace
