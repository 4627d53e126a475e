/*
 * Cuts a raw address into its four parts with one cursor that moves from left to right, so the
 * steps depend on their order: skip to the host, take host and kind, then split what is left at
 * the first "?". Missing parts come out empty and no error is reported. A script's query gets a
 * further split at its first "&".
 */
#include "kzapaddress.h"

namespace lmf::host {

namespace {

bool isSeparator(char c)
{
    return c == '/' || c == '\\';
}

// Characters from `pos` up to the next "/" or "\" (or the end), trimmed; pos
// then stands one past that separator.
QByteArray takeSegment(const QByteArray &url, qsizetype &pos)
{
    const qsizetype start = pos;
    while (pos < url.size() && !isSeparator(url[pos]))
        ++pos;
    const QByteArray segment = url.mid(start, pos - start).trimmed();
    if (pos < url.size())
        ++pos;
    return segment;
}

} // namespace

KzapAddress parseKzapAddress(const QByteArray &url)
{
    KzapAddress address;
    qsizetype pos = url.indexOf(':');
    // Without a ":" the cursor starts at the end, so the later steps find nothing and each part
    // stays empty.
    if (pos < 0)
        pos = url.size();
    while (pos < url.size() && (url[pos] == '/' || url[pos] == ':' || url[pos] == '\\'))
        ++pos;
    address.host = takeSegment(url, pos);
    address.kind = takeSegment(url, pos);
    const QByteArray rest = url.mid(pos);
    const qsizetype question = rest.indexOf('?');
    if (question < 0) {
        address.name = rest.trimmed();
    } else {
        address.name = rest.left(question).trimmed();
        address.query = rest.mid(question + 1).trimmed();
    }
    return address;
}

ScriptQuery splitScriptQuery(const QByteArray &query)
{
    ScriptQuery result;
    const qsizetype amp = query.indexOf('&');
    if (amp >= 1) {
        result.function = query.left(amp).trimmed();
        result.argument = query.mid(amp + 1);
    } else {
        result.function = query.trimmed();
    }
    return result;
}

} // namespace lmf::host
