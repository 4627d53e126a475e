/*
 * Opens a packed archive from two resources and serves its files by index or by name. open()
 * decodes the directory, checks it against the data resource and builds a sorted hash index; until
 * it succeeds the object stays closed, with an entry count of 0. entry() and decodeEntry() reach
 * records through entryRecord(), while find() searches the hash index and confirms a hit with
 * namesMatch(). File data is not kept: decodeEntry() asks the source for the data resource again
 * on each call and decodes one piece of it.
 */
#include "contentarchive.h"

#include "resourceblockformat.h"
#include "streamcodec.h"

#include <algorithm>
#include <cstring>

namespace lmf::archive {

using blockformat::readU32;
using blockformat::readU64;

namespace {

// Folds one byte to one byte and only in ASCII, so lengths never change and bytes from 0x80 up
// compare exactly. foldedHash and namesMatch must share it, or equal names could hash apart.
inline char foldForFind(char c)
{
    if (c == '/')
        return '\\';
    if (c >= 'A' && c <= 'Z')
        return char(c - 'A' + 'a');
    return c;
}

std::string_view storedName(const std::uint8_t *record)
{
    const char *name = reinterpret_cast<const char *>(record);
    // A damaged name without its NUL stops at the field's end.
    const void *nul = std::memchr(name, 0, ContentArchive::kNameSize);
    const std::size_t length = nul ? std::size_t(static_cast<const char *>(nul) - name) : ContentArchive::kNameSize;
    return {name, length};
}

// FNV-1a over the name as find compares it.
std::uint64_t foldedHash(std::string_view name)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : name) {
        // The cast keeps a byte such as 0xE9 from being sign-extended into the upper hash bits
        // where char is signed.
        hash ^= std::uint8_t(foldForFind(c));
        hash *= 1099511628211ull;
    }
    return hash;
}

} // namespace

ContentArchive::ContentArchive() : ContentArchive(directoryKey(), entryKey()) {}

ContentArchive::ContentArchive(const ArchiveKey &directoryKey, const ArchiveKey &entryKey)
    : m_directoryKey(directoryKey), m_entryKey(entryKey)
{
}

// Leaves m_error alone, so the reason for a failed open stays readable after a later close().
void ContentArchive::close()
{
    m_module = nullptr;
    m_directoryName = 0;
    m_dataName = 0;
    m_directory = EntryData();
    m_nameIndex.clear();
    m_nameIndex.shrink_to_fit();
    m_entryCount = 0;
    m_servingMode = 0;
}

bool ContentArchive::fail(std::string message)
{
    close();
    m_error = std::move(message);
    return false;
}

bool ContentArchive::open(const ResourceSource &module, std::uint32_t directoryName, std::uint32_t dataName)
{
    // An archive that is opened again drops its old contents first, even if the new source then
    // fails.
    close();
    m_error.clear();

    const auto directoryResource = module.resource(kResourceType, directoryName);
    if (!directoryResource || directoryResource->empty())
        return fail("the program file has no archive directory");
    if (directoryResource->size() < 4)
        return fail("the archive directory is shorter than 4 bytes");
    // The first 4 bytes hold the decoded size; the encoded stream follows them.
    const std::uint32_t directorySize = readU32(directoryResource->data());

    auto decoded = decodeStream(directoryResource->subspan(4), directorySize, m_directoryKey);
    if (!decoded)
        return fail("cannot decode the archive directory: " + decoded.error());
    if (directorySize < kHeaderSize)
        return fail("the archive directory is shorter than its header");
    const std::uint8_t *header = decoded->data();
    // The count is compared in 64 bits below, since 292 times a large count does not fit 32. A
    // directory of 1236 bytes has room for (1236 - 652) / 292 = 2 entries.
    const std::uint32_t count = readU32(header + kHeaderEntryCount);
    // The entries must lie inside the decoded directory before anything reads them.
    if (std::uint64_t(count) * kEntrySize > directorySize - kHeaderSize)
        return fail("the archive directory is too short for " + std::to_string(count) + " entries");
    if (count == 0)
        return fail("the archive holds no entries");

    const auto data = module.resource(kResourceType, dataName);
    if (!data || data->empty())
        return fail("the program file has no archive data");
    // The count is at least 1 here, so count - 1 does not wrap.
    const std::uint8_t *last = header + kHeaderSize + std::size_t(count - 1) * kEntrySize;
    // The last entry must end exactly where the data ends: offset 40 and stored size 25 call for
    // 65 bytes. The other entries are checked only when decodeEntry() reads them.
    const std::uint64_t end = std::uint64_t(readU32(last + kEntryOffset)) + readU32(last + kEntryStoredSize);
    if (end != data->size())
        return fail("the archive data is " + std::to_string(data->size()) + " bytes, its directory expects "
                    + std::to_string(end));

    m_servingMode = readU32(header + kHeaderServingMode);
    // entryRecord() uses both m_directory and m_entryCount, so they are set before the loop that
    // builds the index.
    m_directory = std::move(decoded.value());
    m_entryCount = count;
    m_nameIndex.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i)
        m_nameIndex.emplace_back(foldedHash(storedName(entryRecord(i))), i);
    // Pairs order by hash first and index second, which find() relies on for duplicate names.
    std::sort(m_nameIndex.begin(), m_nameIndex.end());
    m_module = &module;
    m_directoryName = directoryName;
    m_dataName = dataName;
    return true;
}

const std::uint8_t *ContentArchive::entryRecord(std::uint32_t index) const
{
    // After close() or a failed open the count is 0, so every index gives null and decodeEntry()
    // returns before it touches m_module.
    if (index >= m_entryCount)
        return nullptr;
    return m_directory.data() + kHeaderSize + std::size_t(index) * kEntrySize;
}

std::optional<ArchiveEntry> ContentArchive::entry(std::uint32_t index) const
{
    const std::uint8_t *record = entryRecord(index);
    if (!record)
        return std::nullopt;
    ArchiveEntry e;
    e.name = std::string(storedName(record));
    e.offset = readU32(record + kEntryOffset);
    e.storedSize = readU32(record + kEntryStoredSize);
    e.size = readU32(record + kEntrySizeField);
    e.creationTime = readU64(record + kEntryCreationTime);
    e.lastWriteTime = readU64(record + kEntryLastWriteTime);
    e.attributes = readU32(record + kEntryAttributes);
    return e;
}

Result<EntryData> ContentArchive::decodeEntry(std::uint32_t index) const
{
    using R = Result<EntryData>;
    const std::uint8_t *record = entryRecord(index);
    if (!record)
        return R::failure("no entry " + std::to_string(index));
    // Fetched anew on each call instead of cached, so this method changes no member.
    const auto data = m_module->resource(kResourceType, m_dataName);
    if (!data)
        return R::failure("the program file has no archive data");
    const std::uint32_t offset = readU32(record + kEntryOffset);
    const std::uint32_t storedSize = readU32(record + kEntryStoredSize);
    // Added in 64 bits: offset 0xFFFFFFF0 with stored size 0x20 would wrap to 0x10 in 32 bits and
    // pass.
    if (std::uint64_t(offset) + storedSize > data->size())
        return R::failure("entry " + std::to_string(index) + " lies outside the archive data");
    auto decoded = decodeStream(data->subspan(offset, storedSize), readU32(record + kEntrySizeField), m_entryKey);
    if (!decoded)
        return R::failure("cannot decode entry " + std::to_string(index) + ": " + decoded.error());
    return std::move(decoded.value());
}

std::optional<EntryData> ContentArchive::read(std::uint32_t index) const
{
    auto decoded = decodeEntry(index);
    if (!decoded)
        return std::nullopt;
    return std::move(decoded.value());
}

bool ContentArchive::namesMatch(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (foldForFind(a[i]) != foldForFind(b[i]))
            return false;
    }
    return true;
}

int ContentArchive::find(std::string_view name) const
{
    // A stored name fills at most the whole field; longer names cannot match.
    if (m_entryCount == 0 || name.size() > kNameSize)
        return -1;
    // Equal names share a hash; candidates come in index order, so the first
    // that really matches is the lowest index, as a walk from 0 would give.
    const std::uint64_t hash = foldedHash(name);
    // Index 0 is the smallest second value, so this lands on the first pair with the hash, if
    // there is one.
    auto it = std::lower_bound(m_nameIndex.begin(), m_nameIndex.end(), std::make_pair(hash, std::uint32_t(0)));
    for (; it != m_nameIndex.end() && it->first == hash; ++it) {
        // Different names can share a hash, so the stored name decides.
        if (namesMatch(storedName(entryRecord(it->second)), name))
            return int(it->second);
    }
    return -1;
}

bool ContentArchive::isVbScriptName(std::string_view name)
{
    const std::size_t dot = name.rfind('.');
    // "scripts/Main.VBS" yields ".VBS" and matches; "main.vbs.txt" yields ".txt" and does not. A
    // name without a full stop is not a script.
    return dot != std::string_view::npos && namesMatch(name.substr(dot), ".vbs");
}

} // namespace lmf::archive
