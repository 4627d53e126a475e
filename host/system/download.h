#pragma once

#include <QNetworkReply>
#include <QString>

#include <cstdint>
#include <functional>

namespace lmf::hostsystem {

// Called on every progress report with the bytes received and the total (0
// while the total is not known); returning false cancels the download.
using DownloadProgress = std::function<bool(qint64 done, qint64 total)>;

// Result codes of download(): 0 or one of the platform's download codes.
namespace downloadcode {
constexpr int32_t Ok = 0;
constexpr int32_t Abort = int32_t(0x80004004);          // E_ABORT: cancelled by the callback
constexpr int32_t Fail = int32_t(0x80004005);           // E_FAIL: the file could not be written
constexpr int32_t AccessDenied = int32_t(0x80070005);   // E_ACCESSDENIED: the file could not be created
constexpr int32_t InvalidArg = int32_t(0x80070057);     // E_INVALIDARG: no URL or no file path
constexpr int32_t InvalidUrl = int32_t(0x800C0002);     // INET_E_INVALID_URL
constexpr int32_t CannotConnect = int32_t(0x800C0004);  // INET_E_CANNOT_CONNECT
constexpr int32_t ResourceNotFound = int32_t(0x800C0005); // INET_E_RESOURCE_NOT_FOUND: no such host
constexpr int32_t ObjectNotFound = int32_t(0x800C0006); // INET_E_OBJECT_NOT_FOUND: 404, 410
constexpr int32_t DownloadFailure = int32_t(0x800C0008); // INET_E_DOWNLOAD_FAILURE
constexpr int32_t AuthenticationRequired = int32_t(0x800C0009); // INET_E_AUTHENTICATION_REQUIRED
constexpr int32_t ConnectionTimeout = int32_t(0x800C000B); // INET_E_CONNECTION_TIMEOUT
constexpr int32_t InvalidRequest = int32_t(0x800C000C); // INET_E_INVALID_REQUEST
constexpr int32_t UnknownProtocol = int32_t(0x800C000D); // INET_E_UNKNOWN_PROTOCOL
constexpr int32_t SecurityProblem = int32_t(0x800C000E); // INET_E_SECURITY_PROBLEM
} // namespace downloadcode

// The result code for a network error of a finished transfer.
int32_t downloadErrorCode(QNetworkReply::NetworkError error);

// Downloads url to filePath, blocking the caller (a local event loop runs
// network events, not user input). The data goes to a temporary file beside
// the target that replaces it only once the transfer is complete, so a
// cancelled or failed download leaves no partial file and keeps an old one.
// Needs an application object on the process.
int32_t download(const QString &url, const QString &filePath, const DownloadProgress &progress = {});

} // namespace lmf::hostsystem
