// Decoding throughput of a 20 MB entry beside zlib's raw inflate of the same
// deflate stream without the cipher, and find() over 10,000 entries.
#include "archivewriter.h"
#include "contentarchive.h"
#include "memoryresources.h"
#include "pkcipher.h"

#include <zlib.h>

#include <ctime>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace lmf::archive;

namespace {

// The machine is shared: figures use this thread's CPU time, which waiting
// for a core does not inflate.
struct Clock
{
    using time_point = double;
    static double now()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
    }
};

} // namespace

namespace {

constexpr std::size_t kEntryBytes = 20u << 20;

double secondsSince(Clock::time_point start)
{
    return Clock::now() - start;
}

// Page-like text: words from a small vocabulary, deflating about 3 to 1.
std::vector<std::uint8_t> textLike(std::size_t size)
{
    static const char *words[] = {"<div", "class=\"frame\"", "style=\"left:", "20px;", "top:", "panorama", "viewer",
                                  "</div>", "the", "tour", "image", "button", "menu", "heading", "text", "=",
                                  "function", "return", "var", "0123", "4567", "89ab", "\r\n", "\t"};
    std::vector<std::uint8_t> out;
    out.reserve(size);
    std::uint32_t state = 12345;
    while (out.size() < size) {
        state = state * 1103515245u + 12345u;
        const char *word = words[(state >> 16) % std::size(words)];
        for (const char *c = word; *c && out.size() < size; ++c)
            out.push_back(std::uint8_t(*c));
        if (out.size() < size)
            out.push_back(' ');
    }
    return out;
}

std::vector<std::uint8_t> noise(std::size_t size)
{
    std::vector<std::uint8_t> out(size);
    std::uint32_t state = 99;
    for (auto &b : out) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        b = std::uint8_t(state >> 24);
    }
    return out;
}

void decodeBench(const char *label, const std::vector<std::uint8_t> &plain)
{
    ArchiveWriter writer(1);
    auto encoded = writer.addFile({"big.bin"}, plain);
    MemoryResources resources;
    resources.set("BIN", 129, *encoded);
    resources.set("BIN", 131, *writer.directoryResource());
    ContentArchive archive;
    if (!archive.open(resources)) {
        std::printf("open failed: %s\n", archive.errorString().c_str());
        return;
    }
    // The same deflate stream without the cipher.
    std::vector<std::uint8_t> deflated = *encoded;
    PkCipher(entryKey()).decipher(deflated.data(), deflated.size());

    const int rounds = 5;
    const double mb = double(plain.size()) / (1 << 20);

    double best = 1e9;
    for (int r = 0; r < rounds; ++r) {
        const auto start = Clock::now();
        auto data = archive.read(0);
        best = std::min(best, secondsSince(start));
        if (!data || std::memcmp(data->data(), plain.data(), plain.size()) != 0)
            std::printf("decode mismatch\n");
    }
    const double archiveRate = mb / best;

    std::vector<std::uint8_t> out(plain.size());
    double bestInflate = 1e9;
    for (int r = 0; r < rounds; ++r) {
        const auto start = Clock::now();
        z_stream zs{};
        inflateInit2(&zs, -MAX_WBITS);
        zs.next_in = deflated.data();
        zs.avail_in = uInt(deflated.size());
        zs.next_out = out.data();
        zs.avail_out = uInt(out.size());
        const int rc = inflate(&zs, Z_FINISH);
        inflateEnd(&zs);
        bestInflate = std::min(bestInflate, secondsSince(start));
        if (rc != Z_STREAM_END || out != plain)
            std::printf("inflate mismatch\n");
    }
    const double inflateRate = mb / bestInflate;

    std::vector<std::uint8_t> scratch = *encoded;
    double bestCipher = 1e9;
    for (int r = 0; r < rounds; ++r) {
        const auto start = Clock::now();
        PkCipher(entryKey()).decipher(scratch.data(), scratch.size());
        bestCipher = std::min(bestCipher, secondsSince(start));
    }

    std::printf("%-22s %6.1f MB -> %6.1f MB stored\n", label, mb, double(encoded->size()) / (1 << 20));
    std::printf("  ContentArchive::read       %8.1f MB/s (%.1f ms)\n", archiveRate, best * 1e3);
    std::printf("  zlib raw inflate, no cipher %7.1f MB/s (%.1f ms)  -> read reaches %.0f%%\n", inflateRate,
                bestInflate * 1e3, 100.0 * archiveRate / inflateRate);
    std::printf("  cipher alone over the stored bytes %.1f MB/s of stored bytes (%.1f ms)\n",
                double(encoded->size()) / (1 << 20) / bestCipher, bestCipher * 1e3);
}

void findBench()
{
    constexpr std::uint32_t kEntries = 10000;
    ArchiveWriter writer(1);
    std::vector<std::uint8_t> data;
    std::vector<std::string> names;
    for (std::uint32_t i = 0; i < kEntries; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "content\\folder%03u\\Page_%05u.htm", i / 100, i);
        names.emplace_back(name);
        auto encoded = writer.addFile({name}, std::vector<std::uint8_t>{'x'});
        data.insert(data.end(), encoded->begin(), encoded->end());
    }
    MemoryResources resources;
    resources.set("BIN", 129, data);
    resources.set("BIN", 131, *writer.directoryResource());
    ContentArchive archive;
    if (!archive.open(resources)) {
        std::printf("open failed: %s\n", archive.errorString().c_str());
        return;
    }
    // Names as a browser asks for them: other case, forward slashes.
    std::vector<std::string> queries;
    for (std::string name : names) {
        for (char &c : name)
            c = c == '\\' ? '/' : char(std::toupper(static_cast<unsigned char>(c)));
        queries.push_back(name);
    }
    auto timeFinds = [&](const std::vector<std::string> &qs, int repeat) {
        long long sum = 0;
        const auto start = Clock::now();
        for (int r = 0; r < repeat; ++r)
            for (const std::string &q : qs)
                sum += archive.find(q);
        const double seconds = secondsSince(start);
        return std::make_pair(seconds * 1e9 / (double(qs.size()) * repeat), sum);
    };
    const auto all = timeFinds(queries, 1);
    const auto first = timeFinds({queries.front()}, 20000);
    const auto last = timeFinds({queries.back()}, 2000);
    const auto missing = timeFinds({"content/folder099/Page_99999.htm"}, 2000);
    std::printf("find over %u entries:\n", kEntries);
    std::printf("  every name once (mean)  %10.0f ns per find\n", all.first);
    std::printf("  first entry             %10.0f ns per find\n", first.first);
    std::printf("  last entry              %10.0f ns per find\n", last.first);
    std::printf("  missing name            %10.0f ns per find\n", missing.first);
    if (all.second != (long long)kEntries * (kEntries - 1) / 2 || missing.second != -2000)
        std::printf("  find gave wrong indexes\n");
}

} // namespace

int main()
{
    std::printf("(throughput in MB/s of decoded bytes per CPU second of the measuring thread)\n");
    decodeBench("page-like text", textLike(kEntryBytes));
    decodeBench("incompressible bytes", noise(kEntryBytes));
    findBench();
    return 0;
}
