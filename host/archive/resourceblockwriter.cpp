/*
 * Streams a program file and then its resource block, counting and hashing the bytes as they go
 * out. Output passes through emit(), so m_position gives the offsets for the records and m_hash
 * the stamp for the trailer. Calls follow a fixed order: program bytes, resources one after
 * another, then finish(). The first error sticks and makes later calls return false, so checking
 * finish() alone is enough to notice it.
 */
#include "resourceblockwriter.h"

#include "resourceblockformat.h"

#include <limits>
#include <utility>

namespace lmf::archive {

using namespace blockformat;

ResourceBlockWriter::ResourceBlockWriter(std::ostream &out) : m_out(out) {}

bool ResourceBlockWriter::fail(std::string message)
{
    if (m_error.empty())
        m_error = std::move(message);
    return false;
}

bool ResourceBlockWriter::emit(std::span<const std::uint8_t> bytes)
{
    if (!m_error.empty())
        return false;
    if (bytes.empty())
        return true;
    m_out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    if (!m_out)
        return fail("cannot write the output file");
    // Only bytes the stream accepted are hashed and counted, which keeps recorded offsets in step
    // with the file.
    m_hash.add(bytes);
    m_position += bytes.size();
    return true;
}

bool ResourceBlockWriter::writeProgram(std::span<const std::uint8_t> bytes)
{
    if (m_blockStarted || m_finished)
        return fail("the program's bytes must come before its resources");
    return emit(bytes);
}

bool ResourceBlockWriter::begin(Record record)
{
    if (m_inResource || m_finished)
        return fail("a resource is begun inside another one");
    if (record.type.empty() || record.type.size() > std::numeric_limits<std::uint16_t>::max()
        || record.name.size() > std::numeric_limits<std::uint16_t>::max())
        return fail("a resource type or name is empty or too long");
    if (!m_blockStarted) {
        m_blockStarted = true;
        m_blockStart = m_position;
    }
    static const std::uint8_t zeros[kAlignment] = {};
    // Alignment counts from the block's start, not the file's. At 21 bytes into the block, 21 % 16
    // = 5 gives 11 bytes of padding and offset 32; the outer modulo turns 16 into 0 when already
    // aligned.
    const std::size_t pad = (kAlignment - (m_position - m_blockStart) % kAlignment) % kAlignment;
    if (!emit({zeros, pad}))
        return false;
    record.offset = m_position - m_blockStart;
    // The size is still 0 here; write() adds to the last record as bytes arrive.
    m_records.push_back(std::move(record));
    m_inResource = true;
    return true;
}

bool ResourceBlockWriter::beginResource(std::string type, std::uint32_t id)
{
    return begin({std::move(type), id, {}, 0, 0});
}

bool ResourceBlockWriter::beginResource(std::string type, std::string name)
{
    // A name length of 0 marks an integer name in the table, so an empty text name would read back
    // as id 0.
    if (name.empty())
        return fail("a resource name is empty");
    return begin({std::move(type), 0, std::move(name), 0, 0});
}

bool ResourceBlockWriter::write(std::span<const std::uint8_t> bytes)
{
    if (!m_inResource)
        return fail("resource bytes written outside a resource");
    if (!emit(bytes))
        return false;
    m_records.back().size += bytes.size();
    return true;
}

bool ResourceBlockWriter::endResource()
{
    if (!m_inResource)
        return fail("no resource to end");
    m_inResource = false;
    return m_error.empty();
}

bool ResourceBlockWriter::addResource(std::string type, std::uint32_t id, std::span<const std::uint8_t> bytes)
{
    return beginResource(std::move(type), id) && write(bytes) && endResource();
}

bool ResourceBlockWriter::finish()
{
    if (m_inResource || m_finished)
        return fail("finish() inside a resource or twice");
    // Without resources the block still gets an empty table and a trailer, starting right after
    // the program.
    if (!m_blockStarted) {
        m_blockStarted = true;
        m_blockStart = m_position;
    }
    if (m_records.size() > std::numeric_limits<std::uint32_t>::max())
        return fail("too many resources");

    std::vector<std::uint8_t> table;
    for (const Record &record : m_records) {
        std::uint8_t head[kRecordHeadSize] = {};
        writeU64(head + kRecordOffset, record.offset);
        writeU64(head + kRecordSize, record.size);
        writeU32(head + kRecordId, record.id);
        writeU16(head + kRecordTypeLength, std::uint16_t(record.type.size()));
        writeU16(head + kRecordNameLength, std::uint16_t(record.name.size()));
        table.insert(table.end(), head, head + kRecordHeadSize);
        table.insert(table.end(), record.type.begin(), record.type.end());
        table.insert(table.end(), record.name.begin(), record.name.end());
    }
    const std::uint64_t tableOffset = m_position - m_blockStart;
    if (!emit(table))
        return false;

    std::uint8_t trailer[kTrailerSize] = {};
    // The position is now the trailer's start. With 40 resource bytes and one 27-byte record, the
    // block size is 40 + 27 + 72 = 139.
    writeU64(trailer + kTrailerBlockSize, m_position + kTrailerSize - m_blockStart);
    writeU64(trailer + kTrailerTableOffset, tableOffset);
    writeU64(trailer + kTrailerTableSize, table.size());
    writeU32(trailer + kTrailerCount, std::uint32_t(m_records.size()));
    writeU32(trailer + kTrailerVersion, kVersion);
    // The trailer goes out in two parts: the fields before the stamp must be hashed before the
    // digest is taken, while the stamp and magic stay outside it.
    if (!emit({trailer, kTrailerStamp}))
        return false;
    const Sha256::Digest stamp = m_hash.result();
    std::copy(stamp.begin(), stamp.end(), trailer + kTrailerStamp);
    std::copy(std::begin(kMagic), std::end(kMagic), trailer + kTrailerMagic);
    if (!emit({trailer + kTrailerStamp, kTrailerSize - kTrailerStamp}))
        return false;
    // Flushing brings out errors in buffered writes before success is reported.
    m_out.flush();
    if (!m_out)
        return fail("cannot write the output file");
    m_finished = true;
    return true;
}

} // namespace lmf::archive
