#pragma once

#include "contentarchive.h"
#include "entrydata.h"
#include "scriptcall.h"

#include <QByteArray>
#include <QString>

namespace lmf::host {

// What a private-scheme address delivers: a decoded archive entry or a
// script's result, with its content type; or why there is nothing.
struct ContentReply
{
    bool ok = false;
    QString error;
    QByteArray mimeType = "text/html";
    archive::EntryData entry; // a resource
    QByteArray text;          // a script's result (UTF-8)

    qint64 size() const { return entry.isNull() ? text.size() : qint64(entry.size()); }
    const char *data() const { return entry.isNull() ? text.constData() : entry.c_str(); }
};

// Answers private-scheme addresses from the packaged archive: plain rules,
// no browser. resolve() may run on many threads at once (the archive is
// read-only once open; the script call must allow it too).
class ContentResolver
{
public:
    static constexpr const char *kHost = "application.svr";

    ContentResolver(const archive::ContentArchive &archive, ScriptCall scriptCall);

    ContentReply resolve(const QByteArray &url) const;

    // The archive entry for a name: looked up as it arrives first, so a name
    // that holds "%20" literally is found; only when that fails, again with
    // its percent escapes decoded, because the browser escapes characters
    // such as spaces in the links it follows. -1 when neither is found.
    int findEntry(const QByteArray &name) const;

    // The content type for an entry name from the shared MIME database by
    // its extension; empty when the database knows none.
    static QByteArray mimeTypeForName(const QByteArray &name);

private:
    ContentReply resource(const QByteArray &name) const;
    ContentReply script(const QByteArray &name, const QByteArray &query) const;

    const archive::ContentArchive &m_archive;
    ScriptCall m_scriptCall;
};

} // namespace lmf::host
