/*
 * Packs files into the two byte streams that ContentArchive reads back. The directory grows in
 * memory as plain bytes, a header followed by one fixed-size record for each added file. addFile
 * returns the encoded file, and the caller must append the results in call order, because each
 * record stores the running total of encoded bytes as its offset. directoryResource then encodes
 * what has been gathered, so it belongs after the last addFile.
 */
#include "archivewriter.h"

#include "contentarchive.h"
#include "resourceblockformat.h"
#include "streamcodec.h"

#include <limits>

namespace lmf::archive {

using namespace blockformat;

namespace {

// The key under which find() sees a name.
std::string foldedName(std::string_view name)
{
    std::string folded(name);
    for (char &c : folded) {
        // Must fold like foldForFind in contentarchive.cpp, or two names could pass here that
        // find() cannot tell apart; "Img/A.gif" becomes "img\a.gif".
        if (c == '/')
            c = '\\';
        else if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return folded;
}

} // namespace

ArchiveWriter::ArchiveWriter(std::uint32_t servingMode) : ArchiveWriter(servingMode, directoryKey(), entryKey()) {}

ArchiveWriter::ArchiveWriter(std::uint32_t servingMode, const ArchiveKey &directoryKey, const ArchiveKey &entryKey)
    : m_directoryKey(directoryKey), m_entryKey(entryKey), m_directory(ContentArchive::kHeaderSize, 0)
{
    writeU32(m_directory.data() + ContentArchive::kHeaderServingMode, servingMode);
}

Result<std::vector<std::uint8_t>> ArchiveWriter::addFile(const ArchiveFileInfo &info,
                                                          std::span<const std::uint8_t> bytes)
{
    using R = Result<std::vector<std::uint8_t>>;
    if (info.name.empty())
        return R::failure("an entry name is empty");
    if (info.name.size() > kMaxNameLength)
        return R::failure("the name " + info.name + " is longer than " + std::to_string(kMaxNameLength) + " bytes");
    // The reader ends a name at its first NUL, so the rest of such a name would be lost.
    if (info.name.find('\0') != std::string::npos)
        return R::failure("an entry name holds a NUL character");
    if (bytes.size() > std::numeric_limits<std::uint32_t>::max())
        return R::failure(info.name + " is larger than 4 GB");
    if (!m_foldedNames.insert(foldedName(info.name)).second)
        return R::failure("two files are named " + info.name + " when letter case and slashes are ignored");
    // The directory size is stored in 32 bits, which leaves room for 14,708,789 entries.
    const std::size_t directoryLimit = std::numeric_limits<std::uint32_t>::max();
    if (m_directory.size() + ContentArchive::kEntrySize > directoryLimit)
        return R::failure("too many files for one archive");

    // The directory, count and data size change only after this step and the next check succeed,
    // so a file that fails here leaves no record.
    auto encoded = encodeStream(bytes, m_entryKey);
    if (!encoded)
        return R::failure(info.name + ": " + encoded.error());
    if (m_dataSize + encoded->size() > std::numeric_limits<std::uint32_t>::max())
        return R::failure("the archive data would exceed 4 GB");

    // Zero filled, so a name of up to 259 bytes keeps its closing NUL in the 260-byte field.
    std::uint8_t record[ContentArchive::kEntrySize] = {};
    std::copy(info.name.begin(), info.name.end(), record);
    // The offset is the total before this file: if the first file encodes to 40 bytes, the second
    // gets offset 40.
    writeU32(record + ContentArchive::kEntryOffset, std::uint32_t(m_dataSize));
    writeU32(record + ContentArchive::kEntryStoredSize, std::uint32_t(encoded->size()));
    writeU32(record + ContentArchive::kEntrySizeField, std::uint32_t(bytes.size()));
    writeU64(record + ContentArchive::kEntryCreationTime, info.creationTime);
    writeU64(record + ContentArchive::kEntryLastWriteTime, info.lastWriteTime);
    writeU32(record + ContentArchive::kEntryAttributes, info.attributes);
    m_directory.insert(m_directory.end(), record, record + sizeof record);

    m_dataSize += encoded->size();
    ++m_entryCount;
    // data() is fetched again because the insert may have moved the buffer.
    writeU32(m_directory.data() + ContentArchive::kHeaderEntryCount, m_entryCount);
    return encoded;
}

Result<std::vector<std::uint8_t>> ArchiveWriter::directoryResource() const
{
    using R = Result<std::vector<std::uint8_t>>;
    // The reader's open() refuses a directory without entries, so none is made.
    if (m_entryCount == 0)
        return R::failure("an archive needs at least one file");
    auto encoded = encodeStream(m_directory, m_directoryKey);
    if (!encoded)
        return R::failure("directory: " + encoded.error());
    std::vector<std::uint8_t> resource(4);
    // decodeStream needs the decoded size up front, so it stands unencoded before the stream.
    writeU32(resource.data(), std::uint32_t(m_directory.size()));
    resource.insert(resource.end(), encoded->begin(), encoded->end());
    return resource;
}

} // namespace lmf::archive
