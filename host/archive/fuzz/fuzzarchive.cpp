/*
 * Turns one fuzz input into resources, opens an archive over them and calls its readers, trapping
 * where two results disagree. exerciseArchive takes the mode from the first byte, prepares the
 * resources or parses a program file, and passes an archive that opened to walk. walk reads
 * entries by index and compares the verdict of read with that of checkStream. In the modes that
 * encode, the fuzzer changes plain bytes, so its changes get past the cipher and reach the checks
 * behind it.
 */
#include "fuzzarchive.h"

#include "contentarchive.h"
#include "memoryresources.h"
#include "resourceblock.h"
#include "resourceblockformat.h"
#include "archivekey.h"
#include "resourcesource.h"
#include "streamcodec.h"

#include <algorithm>
#include <string>

namespace lmf::archive::fuzz {

using blockformat::readU16;
using blockformat::readU32;
using blockformat::writeU32;

namespace {

// If encoding fails, only the 4-byte size is returned, and open() has to cope with an empty
// stream.
std::vector<std::uint8_t> encodedDirectory(const std::vector<std::uint8_t> &plain)
{
    std::vector<std::uint8_t> resource(4);
    writeU32(resource.data(), std::uint32_t(plain.size()));
    auto encoded = encodeStream(plain, directoryKey());
    if (encoded)
        resource.insert(resource.end(), encoded->begin(), encoded->end());
    return resource;
}

// Points every entry at one of up to 16 encoded pieces of the data part, the
// last entry at the last piece, so that open passes and read reaches inflate.
std::vector<std::uint8_t> encodedData(std::vector<std::uint8_t> &directory, std::span<const std::uint8_t> plain)
{
    if (directory.size() < ContentArchive::kHeaderSize)
        return {plain.begin(), plain.end()};
    // The same fit test as in open(). A directory it would refuse is left as it is, so the loop
    // below never writes past the end, and a count of 0 never becomes a divisor.
    const std::uint32_t count = readU32(directory.data() + ContentArchive::kHeaderEntryCount);
    const std::uint64_t room = (directory.size() - ContentArchive::kHeaderSize) / ContentArchive::kEntrySize;
    if (count == 0 || count > room)
        return {plain.begin(), plain.end()};
    const std::size_t pieces = std::min<std::size_t>(count, 16);
    std::vector<std::uint8_t> data;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> extents;
    for (std::size_t p = 0; p < pieces; ++p) {
        // Cuts without gap or overlap: 10 bytes in 3 pieces give 0-3, 3-6 and 6-10. With fewer
        // bytes than pieces, some pieces are empty.
        const std::size_t from = plain.size() * p / pieces, to = plain.size() * (p + 1) / pieces;
        auto encoded = encodeStream(plain.subspan(from, to - from), entryKey());
        if (!encoded)
            return {plain.begin(), plain.end()};
        extents.emplace_back(std::uint32_t(data.size()), std::uint32_t(encoded->size()));
        data.insert(data.end(), encoded->begin(), encoded->end());
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        // Counted back from the end, so the last entry gets the last piece, which ends where the
        // data ends, as open() demands. With 20 entries and 16 pieces, entry 19 gets piece 15,
        // entry 4 gets piece 0 and entry 3 gets piece 15 again.
        const auto &[offset, storedSize] = extents[pieces - 1 - (count - 1 - i) % pieces];
        std::uint8_t *record = directory.data() + ContentArchive::kHeaderSize + std::size_t(i) * ContentArchive::kEntrySize;
        writeU32(record + ContentArchive::kEntryOffset, offset);
        writeU32(record + ContentArchive::kEntryStoredSize, storedSize);
    }
    return data;
}

// The verifier's decoder, through a small reused buffer, must give the
// verdict the reader gives for the same entry.
void checkLikeRead(const ContentArchive &archive, const ResourceSource &source, std::uint32_t index, bool read)
{
    const auto entry = archive.entry(index);
    const auto data = source.resource(ContentArchive::kResourceType, ContentArchive::kDataResource);
    // decodeEntry refuses an entry outside the data before decoding, so there is no verdict to
    // compare.
    if (!entry || !data || std::uint64_t(entry->offset) + entry->storedSize > data->size())
        return;
    const std::string problem = checkStream(data->subspan(entry->offset, entry->storedSize), entry->size, entryKey(), 61);
    // A trap makes the fuzzer report the disagreement, whichever of the two accepted the entry.
    if (problem.empty() != read)
        __builtin_trap();
}

void walk(const ContentArchive &archive, const ResourceSource &source, std::span<const std::uint8_t> probe)
{
    const std::uint32_t count = archive.entryCount();
    // Caps the work for one input, as a directory may hold many entries that share the same piece.
    const std::uint32_t limit = std::min<std::uint32_t>(count, 32);
    // Runs one step past the limit, so with up to 32 entries the first index beyond the end is
    // tried too.
    for (std::uint32_t i = 0; i <= limit; ++i) {
        const auto entry = archive.entry(i);
        if (entry) {
            (void)archive.find(entry->name);
            (void)ContentArchive::isVbScriptName(entry->name);
        }
        const auto data = archive.read(i);
        if (data) {
            // The two zero bytes after the file must be there and readable.
            if (data->data()[data->size()] != 0 || data->data()[data->size() + 1] != 0)
                __builtin_trap();
        }
        checkLikeRead(archive, source, i, data.has_value());
    }
    (void)archive.read(count);
    (void)archive.find(std::string_view(reinterpret_cast<const char *>(probe.data()), std::min<std::size_t>(probe.size(), 300)));
}

} // namespace

void exerciseArchive(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return;
    // Only the low two bits count, so any first byte selects a mode: 7 selects mode 3.
    const std::uint8_t mode = data[0] & 3;
    std::span<const std::uint8_t> rest(data + 1, size - 1);
    ContentArchive archive;

    if (mode == 3) {
        ResourceBlock block;
        if (block.openBytes(rest)) {
            (void)block.resource("ICON", "#128");
            // The archive keeps a pointer to block, so it is walked inside this scope.
            if (archive.open(block))
                walk(archive, block, rest);
        }
        return;
    }
    if (rest.size() < 2)
        return;
    // A length beyond the input is cut down: with 10 bytes after the mode byte and a length of
    // 500, the directory takes the 8 that are left and the data part is empty.
    const std::size_t split = std::min<std::size_t>(readU16(rest.data()), rest.size() - 2);
    std::vector<std::uint8_t> directory(rest.begin() + 2, rest.begin() + 2 + split);
    std::span<const std::uint8_t> dataPart = rest.subspan(2 + split);

    MemoryResources resources;
    std::vector<std::uint8_t> dataResource(dataPart.begin(), dataPart.end());
    // Must come before encodedDirectory below, because it writes the new offsets and stored sizes
    // into the plain directory.
    if (mode == 2)
        dataResource = encodedData(directory, dataPart);
    resources.set("BIN", ContentArchive::kDirectoryResource, mode == 0 ? directory : encodedDirectory(directory));
    resources.set("BIN", ContentArchive::kDataResource, std::move(dataResource));
    if (archive.open(resources))
        walk(archive, resources, dataPart);
}

std::vector<std::uint8_t> makeInput(std::uint8_t mode, const std::vector<std::uint8_t> &directory,
                                    const std::vector<std::uint8_t> &dataPart)
{
    // The length is written in 16 bits, low byte first, so a directory may have at most 65535
    // bytes. A directory of three entries has 1528 bytes, which gives 0xF8 0x05.
    std::vector<std::uint8_t> input{mode, std::uint8_t(directory.size()), std::uint8_t(directory.size() >> 8)};
    input.insert(input.end(), directory.begin(), directory.end());
    input.insert(input.end(), dataPart.begin(), dataPart.end());
    return input;
}

} // namespace lmf::archive::fuzz
