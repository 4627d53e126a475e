/*
 * Turns a parsed request into a response, or into the decision to close the connection without
 * one. tryRespond() and respond() both go through answer(), which picks resource() or script() by
 * the request's kind. The mayWork flag passed down decides whether decoding and scripts may run
 * now or give NeedsWorker. A caller thus tries the first on a thread that must not block, then
 * repeats the request through the second on a worker. An entry decoded there goes into the shared
 * cache, where a later tryRespond() can find it.
 */
#include "contentresponder.h"

#include "httpdate.h"
#include "webcontenttypes.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace lmf::server {

namespace {

constexpr std::string_view kDefaultType = "text/html";
// A script's result is text the engine made, always UTF-8.
constexpr std::string_view kScriptResultType = "text/html; charset=utf-8";

// Folds only ASCII A to Z, whatever the locale. The sizes are compared first because this form of
// std::equal reads as many characters from b as a has.
bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

bool isDefaultDocumentName(std::string_view name)
{
    static constexpr std::array<std::string_view, 4> names = {"index.htm", "index.html", "default.htm",
                                                              "default.html"};
    return std::any_of(names.begin(), names.end(), [&](std::string_view n) { return equalsIgnoringCase(n, name); });
}

} // namespace

// The span points into the shared entry or into this Response's own text, so it holds only while
// the Response stays alive and unchanged. For a HEAD it is empty, although the header still states
// the full length.
std::span<const std::uint8_t> Response::body() const
{
    if (!withBody)
        return {};
    if (entry)
        return entry->bytes();
    return {reinterpret_cast<const std::uint8_t *>(text.data()), text.size()};
}

ContentResponder::ContentResponder(const archive::ContentArchive &archive, EntryCache &cache,
                                   ContentTypeLookup contentTypes, ScriptCall scripts)
    : m_archive(archive), m_cache(cache), m_contentTypes(std::move(contentTypes)), m_scripts(std::move(scripts))
{
}

std::string ContentResponder::responseHead(std::uint32_t servingMode, std::string_view contentType,
                                           std::uint64_t length, std::time_t now, std::string_view extraHeaders)
{
    const std::string date = httpDate(now);
    std::string head = "HTTP/1.1 200 OK\r\nDate: " + date + "\r\n";
    if (servingMode != 1)
        head += "Expires: " + httpDate(tenYearsEarlier(now)) + "\r\nCache-Control: no-cache\r\n";
    head += "Content-Type: ";
    head += contentType;
    head += "\r\n";
    // Inserted as given: a line without its own CR LF would run into Content-Length.
    head += extraHeaders;
    head += "Content-Length: " + std::to_string(length) + "\r\nConnection: close\r\n\r\n";
    return head;
}

ContentResponder::Outcome ContentResponder::tryRespond(const Request &request, Response &response) const
{
    return answer(request, response, false);
}

std::optional<Response> ContentResponder::respond(const Request &request) const
{
    Response response;
    if (answer(request, response, true) != Outcome::Respond)
        return std::nullopt;
    return response;
}

ContentResponder::Outcome ContentResponder::answer(const Request &request, Response &response, bool mayWork) const
{
    // A POST is answered before its kind is looked at. kNotFound already ends with the blank line
    // that closes a header, so nothing may be added to it.
    if (request.method == Method::Post) {
        response.head = std::string(kNotFound);
        response.withBody = false;
        return Outcome::Respond;
    }
    response.withBody = request.method != Method::Head;
    if (equalsIgnoringCase(request.parts.kind, "resource"))
        return resource(request, response, mayWork);
    if (equalsIgnoringCase(request.parts.kind, "script"))
        return script(request, response, mayWork);
    return Outcome::Close;
}

// On NeedsWorker and Failed `out` is null; only Loaded gives an entry.
ContentResponder::Load ContentResponder::load(std::uint32_t index, bool mayWork,
                                              std::shared_ptr<const archive::EntryData> &out) const
{
    out = m_cache.get(index);
    if (out)
        return Load::Loaded;
    if (!mayWork)
        return Load::NeedsWorker;
    auto decoded = m_archive.read(index);
    if (!decoded)
        return Load::Failed;
    out = std::make_shared<const archive::EntryData>(std::move(*decoded));
    // `out` keeps its own share, so the body stays valid even if the cache drops the entry.
    m_cache.put(index, out);
    return Load::Loaded;
}

// A name that is missing or cannot be decoded falls through to the start page test. "INDEX.HTM"
// without an entry of its own gets entry 0 as text/html, while "other.htm" closes the connection.
// An existing "index.htm" is served as itself.
ContentResponder::Outcome ContentResponder::resource(const Request &request, Response &response, bool mayWork) const
{
    const std::string &name = request.parts.name;
    std::string type(kDefaultType);
    std::shared_ptr<const archive::EntryData> body;
    bool found = false;
    if (!name.empty()) {
        const int index = m_archive.find(name);
        if (index >= 0) {
            const Load result = load(std::uint32_t(index), mayWork, body);
            if (result == Load::NeedsWorker)
                return Outcome::NeedsWorker;
            if (result == Load::Loaded) {
                found = true;
                // The lookup may be unset, and calling an empty std::function would throw. Without
                // a registered type the default stays.
                if (std::string registered = m_contentTypes ? m_contentTypes(name) : std::string();
                    !registered.empty())
                    type = std::move(registered);
            }
        }
    }
    if (!found) {
        // The start page stands in for an empty name and the usual default-document names.
        if (!name.empty() && !isDefaultDocumentName(name))
            return Outcome::Close;
        const Load result = load(0, mayWork, body);
        if (result == Load::NeedsWorker)
            return Outcome::NeedsWorker;
        if (result == Load::Failed)
            return Outcome::Close;
    }
    // The header needs the body's bytes and size, so it is built before the body is moved away.
    response.head = responseHead(m_archive.servingMode(), archive::withUtf8Charset(type, body->bytes()),
                                 body->size(), std::time(nullptr));
    response.entry = std::move(body);
    return Outcome::Respond;
}

ContentResponder::Outcome ContentResponder::script(const Request &request, Response &response, bool mayWork) const
{
    const std::string &entry = request.parts.name;
    if (entry.empty())
        return Outcome::Close;
    const std::string &query = request.parts.query;
    const std::size_t amp = query.find('&');
    std::string function, argument;
    // Only the first '&' splits: "Add&1&2" calls Add with "1&2". Without one the argument is
    // empty. A leading '&' does not split, so "&x" is taken whole as the function name.
    if (amp != std::string::npos && amp >= 1) {
        function = std::string(trimmed(std::string_view(query).substr(0, amp)));
        argument = query.substr(amp + 1);
    } else {
        function = std::string(trimmed(query));
    }
    if (function.empty())
        return Outcome::Close;
    // The checks above need no worker, so a request without an entry or function name is refused
    // at once.
    if (!mayWork)
        return Outcome::NeedsWorker;
    if (!m_scripts)
        return Outcome::Close;
    std::optional<std::string> result = m_scripts(entry, function, argument);
    if (!result)
        return Outcome::Close;
    // A script's result is whatever its caller passed in; the browser must
    // not guess a more powerful type for it.
    response.head = responseHead(m_archive.servingMode(), kScriptResultType, result->size(), std::time(nullptr),
                                 kNoSniffHeader);
    response.text = std::move(*result);
    return Outcome::Respond;
}

} // namespace lmf::server
