// Decoding throughput of a 20 MB entry beside zlib's raw inflate of the same
// deflate stream without the cipher, find() over 10,000 entries and open()
// of 100,000.
#include "archivewriter.h"
#include "contentarchive.h"
#include "memoryresources.h"
#include "pkcipher.h"
#include "streamcodec.h"

#include <zlib.h>

#include <ctime>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace lmf::archive;

namespace {

// The machine is shared: figures use this thread's CPU time, which waiting
// for a core does not inflate; the best of several rounds.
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

// Decoding on two threads is measured in elapsed time (best of many rounds,
// so that rounds where another process held a core drop out); its zlib
// baseline is measured the same way in the same run.
struct WallClock
{
    static double now()
    {
        timespec t{};
        clock_gettime(CLOCK_MONOTONIC, &t);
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
    const std::span<const std::uint8_t> stored(*encoded);
    auto check = [&](const std::optional<EntryData> &data) {
        if (!data || std::memcmp(data->data(), plain.data(), plain.size()) != 0)
            std::printf("decode mismatch\n");
    };
    // Into a buffer whose pages are already touched: the best zlib can do,
    // while a decode also pays for the pages of its new buffer.
    auto inflateAlone = [&](std::vector<std::uint8_t> &out) {
        std::uint8_t *fresh = out.data();
        z_stream zs{};
        inflateInit2(&zs, -MAX_WBITS);
        zs.next_in = deflated.data();
        zs.avail_in = uInt(deflated.size());
        zs.next_out = fresh;
        zs.avail_out = uInt(plain.size());
        const int rc = inflate(&zs, Z_FINISH);
        inflateEnd(&zs);
        if (rc != Z_STREAM_END || std::memcmp(fresh, plain.data(), plain.size()) != 0)
            std::printf("inflate mismatch\n");
    };

    // CPU time of this thread: one thread doing everything.
    double bestOne = 1e9;
    for (int r = 0; r < rounds; ++r) {
        const auto start = Clock::now();
        auto data = decodeStream(stored, std::uint32_t(plain.size()), entryKey(), DecodeThreads::One);
        bestOne = std::min(bestOne, secondsSince(start));
        check(data ? std::optional<EntryData>(std::move(*data)) : std::nullopt);
    }
    std::vector<std::uint8_t> out(plain.size());
    double bestInflate = 1e9;
    for (int r = 0; r < rounds; ++r) {
        const auto start = Clock::now();
        inflateAlone(out);
        bestInflate = std::min(bestInflate, secondsSince(start));
    }
    // The inflating thread of read(): with the cipher on the other thread,
    // this is the critical path when each thread has a core.
    double bestInflating = 1e9;
    for (int r = 0; r < rounds; ++r) {
        const auto start = Clock::now();
        auto data = archive.read(0);
        bestInflating = std::min(bestInflating, secondsSince(start));
        check(data);
    }
    std::vector<std::uint8_t> scratch = *encoded;
    double bestCipher = 1e9;
    for (int r = 0; r < rounds; ++r) {
        const auto start = Clock::now();
        PkCipher(entryKey()).decipher(scratch.data(), scratch.size());
        bestCipher = std::min(bestCipher, secondsSince(start));
    }

    // Elapsed time, interleaved so that both see the same machine: read()
    // (the cipher on a second thread for a stream this large) and zlib alone.
    const int wallRounds = 15;
    double wallRead = 1e9, wallInflate = 1e9, wallOne = 1e9;
    for (int r = 0; r < wallRounds; ++r) {
        double start = WallClock::now();
        auto data = archive.read(0);
        wallRead = std::min(wallRead, WallClock::now() - start);
        check(data);
        start = WallClock::now();
        inflateAlone(out);
        wallInflate = std::min(wallInflate, WallClock::now() - start);
        start = WallClock::now();
        auto one = decodeStream(stored, std::uint32_t(plain.size()), entryKey(), DecodeThreads::One);
        wallOne = std::min(wallOne, WallClock::now() - start);
    }

    std::printf("%-22s %6.1f MB -> %6.1f MB stored\n", label, mb, double(encoded->size()) / (1 << 20));
    std::printf("  elapsed, best of %d:\n", wallRounds);
    std::printf("    ContentArchive::read (cipher on a 2nd thread) %8.1f MB/s (%.1f ms) -> %.0f%% of zlib\n",
                mb / wallRead, wallRead * 1e3, 100.0 * wallInflate / wallRead);
    std::printf("    decode on one thread                        %8.1f MB/s (%.1f ms) -> %.0f%% of zlib\n",
                mb / wallOne, wallOne * 1e3, 100.0 * wallInflate / wallOne);
    std::printf("    zlib raw inflate alone, no cipher           %8.1f MB/s (%.1f ms)\n", mb / wallInflate,
                wallInflate * 1e3);
    std::printf("  CPU time of the measuring thread, best of %d:\n", rounds);
    std::printf("    decode on one thread %8.1f MB/s (%.1f ms); zlib alone %.1f MB/s (%.1f ms) -> %.0f%%\n",
                mb / bestOne, bestOne * 1e3, mb / bestInflate, bestInflate * 1e3, 100.0 * bestInflate / bestOne);
    std::printf("    cipher alone %.1f MB/s of stored bytes (%.1f ms)\n",
                double(encoded->size()) / (1 << 20) / bestCipher, bestCipher * 1e3);
    const double critical = std::max(bestInflating, bestCipher);
    std::printf("    read(): inflating thread %.1f ms, cipher thread %.1f ms -> with a core each %.1f MB/s, "
                "%.0f%% of zlib\n",
                bestInflating * 1e3, bestCipher * 1e3, mb / critical, 100.0 * bestInflate / critical);
}

// Opening an archive of many entries: the directory is decoded once, into
// the buffer the archive keeps.
void openBench()
{
    constexpr std::uint32_t kEntries = 100000;
    ArchiveWriter writer(1);
    std::vector<std::uint8_t> data;
    for (std::uint32_t i = 0; i < kEntries; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "content\\folder%03u\\Page_%06u.htm", i / 1000, i);
        auto encoded = writer.addFile({name}, std::vector<std::uint8_t>{'x'});
        data.insert(data.end(), encoded->begin(), encoded->end());
    }
    MemoryResources resources;
    resources.set("BIN", 129, data);
    resources.set("BIN", 131, *writer.directoryResource());
    double best = 1e9;
    for (int r = 0; r < 5; ++r) {
        ContentArchive archive;
        const double start = WallClock::now();
        const bool opened = archive.open(resources);
        best = std::min(best, WallClock::now() - start);
        if (!opened || archive.entryCount() != kEntries)
            std::printf("open failed: %s\n", archive.errorString().c_str());
    }
    std::printf("open of %u entries (directory %.1f MB decoded): %.1f ms, best of 5\n", kEntries,
                (652.0 + 292.0 * kEntries) / (1 << 20), best * 1e3);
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
    openBench();
    return 0;
}
