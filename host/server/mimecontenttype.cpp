/*
 * Finds the content type for a file name, asking archive::webContentType() first and Qt's MIME
 * database second, by extension alone. The database's answers are kept in a map that all threads
 * share.
 */
#include "contentresponder.h"
#include "webcontenttypes.h"

#include <QMimeDatabase>

#include <map>
#include <mutex>

namespace lmf::server {

std::string mimeContentType(std::string_view name)
{
    if (const std::string_view web = archive::webContentType(name); !web.empty())
        return std::string(web);
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos)
        return {};
    // The dot stays in, so "A.PNG" gives ".png" and the database is asked about "file.png".
    const QString extension = QString::fromUtf8(name.data() + dot, qsizetype(name.size() - dot)).toLower();
    // Asked once per extension: the database's glob matching is slow beside a cache hit.
    constexpr std::size_t kMaxKnownExtensions = 256;
    static std::mutex mutex;
    static std::map<QString, std::string> known;
    std::lock_guard lock(mutex);
    if (const auto it = known.find(extension); it != known.end())
        return it->second;
    const QList<QMimeType> types = QMimeDatabase().mimeTypesForFileName(QStringLiteral("file") + extension);
    // An unknown extension gives an empty type, which is remembered too.
    std::string type = types.isEmpty() ? std::string() : types.first().name().toStdString();
    // Keeps the map bounded: once it is full, further extensions are still answered, but looked up
    // each time.
    if (known.size() < kMaxKnownExtensions)
        known.emplace(extension, type);
    return type;
}

} // namespace lmf::server
