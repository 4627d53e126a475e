/*
 * Answers one address at a time: resolve() parses it, checks the host and lets the kind choose
 * between an archive entry and a script's result. Both paths look names up with findEntry() and
 * decode the entry, after which the script path hands its text to the supplied call. Failures come
 * back as a reply with ok false and a reason. The archive is held by reference, so it must outlive
 * the resolver.
 */
#include "contentresolver.h"

#include "kzapaddress.h"
#include "webcontenttypes.h"

#include <QMimeDatabase>

namespace lmf::host {

namespace {

ContentReply failure(QString why)
{
    // ok starts as false, so only the reason has to be filled in.
    ContentReply reply;
    reply.error = std::move(why);
    return reply;
}

} // namespace

ContentResolver::ContentResolver(const archive::ContentArchive &archive, ScriptCall scriptCall)
    : m_archive(archive), m_scriptCall(std::move(scriptCall))
{
}

ContentReply ContentResolver::resolve(const QByteArray &url) const
{
    const KzapAddress address = parseKzapAddress(url);
    if (address.host.compare(kHost, Qt::CaseInsensitive) != 0)
        return failure(QStringLiteral("unknown host %1").arg(QString::fromUtf8(address.host)));
    ContentReply reply;
    if (address.kind.compare("resource", Qt::CaseInsensitive) == 0)
        reply = resource(address.name);
    else if (address.kind.compare("script", Qt::CaseInsensitive) == 0 && !address.name.isEmpty())
        reply = script(address.name, address.query);
    else
        return failure(QStringLiteral("unknown request kind %1").arg(QString::fromUtf8(address.kind)));
    // An empty entry or an empty script result becomes a failure, so a reply with ok set has at
    // least one byte.
    if (reply.ok && reply.size() == 0)
        return failure(QStringLiteral("nothing to deliver"));
    return reply;
}

int ContentResolver::findEntry(const QByteArray &name) const
{
    const int index = m_archive.find(std::string_view(name.constData(), size_t(name.size())));
    // Without a percent sign decoding would give the same name, so a second search could not
    // succeed.
    if (index >= 0 || !name.contains('%'))
        return index;
    const QByteArray decoded = QByteArray::fromPercentEncoding(name);
    return m_archive.find(std::string_view(decoded.constData(), size_t(decoded.size())));
}

QByteArray ContentResolver::mimeTypeForName(const QByteArray &name)
{
    // The archive's own table of web types comes first; the MIME database is asked only for names
    // it does not know.
    if (const std::string_view web = archive::webContentType(std::string_view(name.constData(), size_t(name.size())));
        !web.empty())
        return QByteArray(web.data(), qsizetype(web.size()));
    static const QMimeDatabase database;
    // MatchExtension looks at the name alone. That matters because the name belongs to an archive
    // entry, not to a file on disk that could be opened.
    const QMimeType type = database.mimeTypeForFile(QString::fromUtf8(name), QMimeDatabase::MatchExtension);
    // The database's default type means it found no match; returning empty lets resource() keep
    // the reply's preset "text/html".
    if (!type.isValid() || type.isDefault())
        return {};
    return type.name().toUtf8();
}

ContentReply ContentResolver::resource(const QByteArray &name) const
{
    // No default-document fallback: a name that is not there is not served.
    const int index = name.isEmpty() ? 0 : findEntry(name);
    if (index < 0)
        return failure(QStringLiteral("no entry %1").arg(QString::fromUtf8(name)));
    auto data = m_archive.decodeEntry(std::uint32_t(index));
    if (!data)
        return failure(QString::fromStdString(data.error()));
    ContentReply reply;
    reply.ok = true;
    reply.entry = std::move(data.value());
    if (!name.isEmpty()) {
        if (const QByteArray type = mimeTypeForName(name); !type.isEmpty())
            reply.mimeType = type;
    }
    // Must follow the move into reply.entry, because it is given the entry's bytes as well as the
    // type.
    const std::string typed = archive::withUtf8Charset(
        std::string_view(reply.mimeType.constData(), size_t(reply.mimeType.size())), reply.entry.bytes());
    reply.mimeType = QByteArray(typed.data(), qsizetype(typed.size()));
    return reply;
}

ContentReply ContentResolver::script(const QByteArray &name, const QByteArray &query) const
{
    const ScriptQuery call = splitScriptQuery(query);
    if (call.function.isEmpty())
        return failure(QStringLiteral("no function named"));
    // The resolver can be built without a usable script call; this is tested before any entry is
    // looked up or decoded.
    if (!m_scriptCall)
        return failure(QStringLiteral("scripts cannot run"));
    const int index = findEntry(name);
    if (index < 0)
        return failure(QStringLiteral("no script %1").arg(QString::fromUtf8(name)));
    auto data = m_archive.decodeEntry(std::uint32_t(index));
    if (!data)
        return failure(QString::fromStdString(data.error()));
    const auto entry = m_archive.entry(std::uint32_t(index));
    ScriptCallRequest request;
    // The entry's stored name is preferred, so an escaped request such as "my%20calc.js" that
    // matched "my calc.js" passes on the latter.
    request.scriptName = QString::fromUtf8(entry ? QByteArray::fromStdString(entry->name) : name);
    request.scriptText = QString::fromUtf8(data->c_str(), qsizetype(data->size()));
    request.function = QString::fromUtf8(call.function);
    request.argument = QString::fromUtf8(call.argument);
    const std::optional<QString> result = m_scriptCall(request);
    // Only a missing value is a failure here. An empty string passes, but resolve() then refuses
    // it as nothing to deliver.
    if (!result)
        return failure(QStringLiteral("the script call failed"));
    ContentReply reply;
    reply.ok = true;
    // entry stays null in this reply, which makes size() and data() read from text.
    reply.text = result->toUtf8();
    reply.mimeType = "text/html; charset=utf-8";
    return reply;
}

} // namespace lmf::host
