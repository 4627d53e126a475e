/*
 * Fetches a URL into a file and reports the outcome as one result code. The call checks its
 * arguments, opens a save file, then runs a local event loop in which the reply's signals write
 * the data and report progress. Two flags shared with those handlers record a cancel or a failed
 * write, and they are looked at before the network error. Only the last step, the commit, touches
 * the target file.
 */
#include "download.h"

#include "paths.h"

#include <QDir>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QUrl>

namespace lmf::hostsystem {

int32_t downloadErrorCode(QNetworkReply::NetworkError error)
{
    using E = QNetworkReply::NetworkError;
    switch (error) {
    case E::NoError:
        return downloadcode::Ok;
    case E::ConnectionRefusedError:
    case E::RemoteHostClosedError:
    case E::NetworkSessionFailedError:
    case E::TemporaryNetworkFailureError:
    case E::UnknownNetworkError:
    case E::ProxyConnectionRefusedError:
    case E::ProxyConnectionClosedError:
    case E::ProxyNotFoundError:
        return downloadcode::CannotConnect;
    case E::HostNotFoundError:
        return downloadcode::ResourceNotFound;
    case E::TimeoutError:
    // An aborted reply ends with this error too, so download() must test its own flags before it
    // asks for this mapping.
    case E::OperationCanceledError:
    case E::ProxyTimeoutError:
        return downloadcode::ConnectionTimeout;
    case E::SslHandshakeFailedError:
    case E::InsecureRedirectError:
        return downloadcode::SecurityProblem;
    case E::ContentNotFoundError:
    case E::ContentGoneError:
        return downloadcode::ObjectNotFound;
    case E::AuthenticationRequiredError:
    case E::ProxyAuthenticationRequiredError:
        return downloadcode::AuthenticationRequired;
    case E::ProtocolUnknownError:
        return downloadcode::UnknownProtocol;
    case E::ProtocolInvalidOperationError:
    case E::ContentOperationNotPermittedError:
    case E::ContentAccessDenied:
        return downloadcode::InvalidRequest;
    case E::BackgroundRequestNotAllowedError:
    case E::TooManyRedirectsError:
    case E::ContentConflictError:
    case E::ContentReSendError:
    case E::UnknownContentError:
    case E::ProtocolFailure:
    case E::InternalServerError:
    case E::OperationNotImplementedError:
    case E::ServiceUnavailableError:
    case E::UnknownServerError:
    case E::UnknownProxyError:
        return downloadcode::DownloadFailure;
    }
    // Reached for values the switch does not list.
    return downloadcode::DownloadFailure;
}

namespace {

QUrl toUrl(const QString &text)
{
    // A plain file path is a file URL, as the platform's download takes both.
    if (text.startsWith(QLatin1Char('/')))
        return QUrl::fromLocalFile(text);
    // Strict mode makes malformed text an invalid URL instead of repairing it.
    return QUrl(text, QUrl::StrictMode);
}

} // namespace

int32_t download(const QString &url, const QString &filePath, const DownloadProgress &progress)
{
    if (url.isEmpty() || filePath.isEmpty())
        return downloadcode::InvalidArg;
    const QUrl source = toUrl(url);
    // A relative text such as "a.txt" is a valid URL without a scheme, hence the second test.
    if (!source.isValid() || source.scheme().isEmpty())
        return downloadcode::InvalidUrl;
    const QString target = normalizePath(filePath);
    if (target.isNull())
        return downloadcode::InvalidArg;

    // Unless commit() is called, the destructor discards the temporary file, so each early return
    // below leaves the target as it was.
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly))
        return downloadcode::AccessDenied;

    QNetworkAccessManager manager;
    QNetworkRequest request(source);
    QNetworkReply *reply = manager.get(request);
    bool cancelled = false;
    bool writeFailed = false;
    QEventLoop loop;

    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        const QByteArray data = reply->readAll();
        if (!writeFailed && file.write(data) != data.size()) {
            writeFailed = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, &loop, [&](qint64 done, qint64 total) {
        if (cancelled || writeFailed || !progress)
            return;
        // Qt reports an unknown total as -1, which the callback gets as 0.
        if (!progress(done, total < 0 ? 0 : total)) {
            cancelled = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // If the reply were already finished, its signal would have passed and the loop would never
    // quit.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);

    const QNetworkReply::NetworkError error = reply->error();
    if (!cancelled && !writeFailed && error == QNetworkReply::NoError) {
        // Picks up bytes still buffered when the transfer ended.
        const QByteArray rest = reply->readAll();
        if (file.write(rest) != rest.size())
            writeFailed = true;
    }
    // Both flags come first because abort() leaves a cancel error in the reply, which would
    // otherwise be returned as ConnectionTimeout.
    if (cancelled)
        return downloadcode::Abort;
    if (writeFailed)
        return downloadcode::Fail;
    if (error != QNetworkReply::NoError)
        return downloadErrorCode(error);
    return file.commit() ? downloadcode::Ok : downloadcode::Fail;
}

} // namespace lmf::hostsystem
