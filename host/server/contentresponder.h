#pragma once

#include "entrycache.h"
#include "request.h"

#include "contentarchive.h"

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace lmf::server {

// Runs FUNCTION of the packaged script ENTRY with one text argument and
// gives its result as UTF-8 text; nothing when the entry is missing, the
// engine does not start, the function is unknown or the call fails. Called
// on worker threads, one request at a time per thread; no state may carry
// from one call to the next.
using ScriptCall = std::function<std::optional<std::string>(const std::string &entry, const std::string &function,
                                                            const std::string &argument)>;

// The content type registered for a name's extension (from its last full
// stop); empty when none is.
using ContentTypeLookup = std::function<std::string(std::string_view name)>;

// What the server sends: the header, then the body unless the request was a
// HEAD. A resource body is shared with the entry cache, not copied.
struct Response
{
    std::string head;
    std::shared_ptr<const archive::EntryData> entry;
    std::string text;
    bool withBody = true;

    std::span<const std::uint8_t> body() const;
};

// The answers of the content server, without sockets: which archive entry
// or script result a request gets, with which header, or that the
// connection is to be closed without a response.
class ContentResponder
{
public:
    enum class Outcome { Respond, Close, NeedsWorker };

    ContentResponder(const archive::ContentArchive &archive, EntryCache &cache, ContentTypeLookup contentTypes,
                     ScriptCall scripts);

    // Answers what needs neither decoding nor a script (refusals, POSTs and
    // entries already in the cache) at once; NeedsWorker for the rest, which
    // respond() then does on a worker thread.
    Outcome tryRespond(const Request &request, Response &response) const;
    // Any request; nothing means close without a response.
    std::optional<Response> respond(const Request &request) const;

    // The response header for a body of `length` bytes, by serving mode:
    // 1 allows caching, any other mode sends an Expires date ten years in
    // the past and "no-cache". `extraHeaders` are whole header lines, each
    // ending in CR LF.
    static std::string responseHead(std::uint32_t servingMode, std::string_view contentType, std::uint64_t length,
                                    std::time_t now, std::string_view extraHeaders = {});
    static constexpr std::string_view kNoSniffHeader = "X-Content-Type-Options: nosniff\r\n";
    static constexpr std::string_view kNotFound = "HTTP/1.1 404 Not Found\r\n\r\n";

private:
    Outcome answer(const Request &request, Response &response, bool mayWork) const;
    Outcome resource(const Request &request, Response &response, bool mayWork) const;
    Outcome script(const Request &request, Response &response, bool mayWork) const;
    // The decoded entry from the cache, or decoded now when mayWork.
    enum class Load { Loaded, Failed, NeedsWorker };
    Load load(std::uint32_t index, bool mayWork, std::shared_ptr<const archive::EntryData> &out) const;

    const archive::ContentArchive &m_archive;
    EntryCache &m_cache;
    ContentTypeLookup m_contentTypes;
    ScriptCall m_scripts;
};

// The content type of a name from the shared MIME database by its
// extension alone; empty for a name without one or an unknown extension.
std::string mimeContentType(std::string_view name);

} // namespace lmf::server
