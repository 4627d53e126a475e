// Feeds the request parser one input, whole and in pieces, and answers
// what it parsed from a small archive. Only crashes and sanitizer reports
// count; a disagreement between the two feeds traps.
#include "archivewriter.h"
#include "contentresponder.h"
#include "memoryresources.h"
#include "requestparser.h"
#include "serversecret.h"

#include <memory>
#include <string>
#include <string_view>

using namespace lmf;
using namespace lmf::server;

namespace {

// A small archive in memory with a responder over it; content types and script calls come from
// lambdas, so no script engine is needed. The responder is declared last and so destroyed first,
// before the archive and cache it was given.
struct Fixture
{
    Fixture()
    {
        archive::ArchiveWriter writer(2);
        std::vector<std::uint8_t> data;
        const std::pair<const char *, const char *> files[] = {
            {"index.htm", "<html>start</html>"}, {"images\\logo.gif", "GIF89a"}, {"calc.js", "function sum(a){}"}};
        for (const auto &[name, text] : files) {
            const std::string bytes(text);
            auto encoded = writer.addFile({name}, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
            // The encoded files are joined in the order they were added to the writer, whose
            // directory is stored as a separate resource below.
            data.insert(data.end(), encoded->begin(), encoded->end());
        }
        resources.set("BIN", 129, data);
        resources.set("BIN", 131, *writer.directoryResource());
        // A fixture that does not open would make every run meaningless, so it stops the fuzzer at
        // once.
        if (!contentArchive.open(resources))
            __builtin_trap();
        responder = std::make_unique<ContentResponder>(
            contentArchive, cache, [](std::string_view name) { return name.ends_with(".gif") ? "image/gif" : ""; },
            [](const std::string &entry, const std::string &function, const std::string &argument)
                -> std::optional<std::string> {
                // Only "calc.js" answers, with text such as "sum(1)"; other names give nothing, so
                // a script call can both succeed and fail.
                if (entry != "calc.js")
                    return std::nullopt;
                return function + "(" + argument + ")";
            });
    }

    archive::MemoryResources resources;
    archive::ContentArchive contentArchive;
    EntryCache cache{4096};
    std::unique_ptr<ContentResponder> responder;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // Built at the first input and kept for the whole process, so entries cached by one input are
    // still there for the next.
    static Fixture fixture;
    // Without a first byte there is no piece size to take.
    if (size < 1)
        return 0;
    // The first byte picks the piece size of the second feed; small header
    // and body limits let the fuzzer reach both.
    const std::size_t piece = std::size_t(data[0] % 16) + 1;
    const std::string_view input(reinterpret_cast<const char *>(data + 1), size - 1);
    constexpr std::size_t kHeaderLimit = 4096, kBodyLimit = 1024;

    RequestParser whole(kHeaderLimit, kBodyLimit);
    whole.feed(input);
    RequestParser pieces(kHeaderLimit, kBodyLimit);
    for (std::size_t at = 0; at < input.size(); at += piece)
        pieces.feed(input.substr(at, piece));
    // The parser's state must not depend on how the bytes were divided.
    if (whole.state() != pieces.state())
        __builtin_trap();
    // Unfinished and rejected requests have nothing to answer.
    if (whole.state() != RequestParser::State::Complete)
        return 0;
    const Request &a = whole.request();
    // Both parsers are complete here, so their requests must match field by field.
    const Request &b = pieces.request();
    if (a.method != b.method || a.target != b.target || a.headers != b.headers || a.contentLength != b.contentLength
        || a.parts.kind != b.parts.kind || a.parts.name != b.parts.name || a.parts.query != b.parts.query)
        __builtin_trap();

    (void)requestAllowed(a, 4242, ServerSecret(std::string(64, 'a')));
    Response response;
    // Same order as a two-step answer: respond() is tried only for what tryRespond() leaves to a
    // worker.
    if (fixture.responder->tryRespond(a, response) == ContentResponder::Outcome::NeedsWorker) {
        if (const auto full = fixture.responder->respond(a)) {
            const auto body = full->body();
            // A body with a length but no data would make its reader follow a null pointer.
            if (!body.empty() && body.data() == nullptr)
                __builtin_trap();
        }
    }
    return 0;
}
