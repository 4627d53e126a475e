/*
 * Finds a block of resources at the end of a program file and serves its contents as views into
 * that file. open() maps the file and openBytes() borrows the caller's memory; both then run
 * parse(), which starts from the trailer in the last bytes and works back to the block's start and
 * its table. The lookups search the list that parse() built and return spans, which end with the
 * mapping at close(), a new open or destruction. A failed open leaves the object closed, with an
 * error kind and a message.
 */
#include "resourceblock.h"

#include "resourceblockformat.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace lmf::archive {

using namespace blockformat;

namespace {

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z')
            x = char(x - 32);
        if (y >= 'a' && y <= 'z')
            y = char(y - 32);
        if (x != y)
            return false;
    }
    return true;
}

// "#123" names the integer resource 123, as Windows reads resource names.
std::optional<std::uint32_t> integerName(std::string_view name)
{
    // One to five digits may follow the '#', so id stays at 99999 or less and cannot overflow.
    // "#70000" has the right form but exceeds 65535, and the caller then looks it up as a plain
    // name.
    if (name.size() < 2 || name.size() > 6 || name[0] != '#')
        return std::nullopt;
    std::uint32_t id = 0;
    for (const char c : name.substr(1)) {
        if (c < '0' || c > '9')
            return std::nullopt;
        id = id * 10 + std::uint32_t(c - '0');
    }
    return id <= 0xffff ? std::optional(id) : std::nullopt;
}

} // namespace

ResourceBlock::~ResourceBlock()
{
    close();
}

// The new object must hold no mapping yet, since the assignment closes it first.
ResourceBlock::ResourceBlock(ResourceBlock &&other) noexcept
{
    *this = std::move(other);
}

ResourceBlock &ResourceBlock::operator=(ResourceBlock &&other) noexcept
{
    // Without this test a self-move would unmap the object's own file.
    if (this != &other) {
        close();
        m_file = std::exchange(other.m_file, {});
        // The other object gives up the mapping, so only one destructor unmaps it. The mapped
        // address does not change, and spans already handed out keep pointing at it.
        m_mapping = std::exchange(other.m_mapping, nullptr);
        m_mappingSize = std::exchange(other.m_mappingSize, 0);
        m_open = std::exchange(other.m_open, false);
        m_programSize = std::exchange(other.m_programSize, 0);
        m_resources = std::move(other.m_resources);
        m_errorKind = std::exchange(other.m_errorKind, Error::None);
        m_error = std::move(other.m_error);
    }
    return *this;
}

void ResourceBlock::close()
{
    // Null after openBytes(), whose memory belongs to the caller and must not be unmapped.
    if (m_mapping)
        munmap(m_mapping, m_mappingSize);
    m_mapping = nullptr;
    m_mappingSize = 0;
    m_file = {};
    m_open = false;
    m_programSize = 0;
    m_resources.clear();
}

// The message is taken by value because openBytes() passes m_error itself.
bool ResourceBlock::fail(Error kind, std::string message)
{
    close();
    m_errorKind = kind;
    m_error = std::move(message);
    return false;
}

bool ResourceBlock::open(const std::string &programPath)
{
    close();
    m_error.clear();
    m_errorKind = Error::None;
    // Non-blocking: opening a FIFO must not wait for a writer; its type is
    // refused just below.
    const int fd = ::open(programPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return fail(Error::CannotRead, "cannot open " + programPath + ": " + std::strerror(errno));
    struct stat info{};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return fail(Error::CannotRead, programPath + " is not a regular file (a folder, device, FIFO or socket)");
    }
    // Too short for a trailer; this also keeps an empty file away from mmap, which refuses a
    // length of 0.
    if (info.st_size < off_t(kTrailerSize)) {
        ::close(fd);
        return fail(Error::NoBlock, programPath + " holds no resource block");
    }
    void *mapping = mmap(nullptr, std::size_t(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    // Saved because close may change errno. The mapping stays valid without the descriptor.
    const int mapError = errno;
    ::close(fd);
    if (mapping == MAP_FAILED)
        return fail(Error::CannotRead, "cannot map " + programPath + ": " + std::strerror(mapError));
    m_mapping = mapping;
    m_mappingSize = std::size_t(info.st_size);
    m_file = {static_cast<const std::uint8_t *>(mapping), m_mappingSize};
    // parse() has set the kind and the reason; the path is put in front here.
    if (!parse())
        return fail(m_errorKind, programPath + ": " + m_error);
    return true;
}

bool ResourceBlock::openSelf()
{
    // Linux's link to the running executable.
    return open("/proc/self/exe");
}

bool ResourceBlock::openBytes(std::span<const std::uint8_t> file)
{
    close();
    m_error.clear();
    m_errorKind = Error::None;
    // Borrowed, not copied: the bytes must stay in place while the block is open.
    m_file = file;
    return parse() ? true : fail(m_errorKind, m_error);
}

bool ResourceBlock::hasTrailer(std::span<const std::uint8_t> file)
{
    // The size is tested first, as the subtraction would wrap for a shorter file. Only the magic
    // bytes are compared; parse() checks the other fields.
    return file.size() >= kTrailerSize
           && std::memcmp(file.data() + file.size() - kTrailerSize + kTrailerMagic, kMagic, sizeof kMagic) == 0;
}

bool ResourceBlock::parse()
{
    if (!hasTrailer(m_file)) {
        m_errorKind = Error::NoBlock;
        m_error = "the file holds no resource block";
        return false;
    }
    // Set in advance for all the failing returns below; only the end of the method resets it.
    m_errorKind = Error::Damaged;
    const std::uint64_t fileSize = m_file.size();
    const std::uint8_t *trailer = m_file.data() + fileSize - kTrailerSize;
    const std::uint64_t blockSize = readU64(trailer + kTrailerBlockSize);
    const std::uint64_t tableOffset = readU64(trailer + kTrailerTableOffset);
    const std::uint64_t tableSize = readU64(trailer + kTrailerTableSize);
    const std::uint32_t count = readU32(trailer + kTrailerCount);
    const std::uint32_t version = readU32(trailer + kTrailerVersion);

    // The common beginning of the message, to which each check below appends its reason.
    m_error = "the resource block is damaged: ";
    if (version != kVersion) {
        m_error += "unknown format version " + std::to_string(version);
        return false;
    }
    if (blockSize < kTrailerSize || blockSize > fileSize) {
        m_error += "its size does not fit the file";
        return false;
    }
    // The block is measured from the end of the file: in a file of 10000 bytes, a block of 3000
    // starts at 7000, and the program is the 7000 bytes before it.
    const std::uint64_t blockStart = fileSize - blockSize;
    const std::uint64_t bodySize = blockSize - kTrailerSize; // resources and table
    // Written with a subtraction because tableOffset + tableSize could wrap in 64 bits and look
    // small.
    if (tableOffset > bodySize || tableSize > bodySize - tableOffset) {
        m_error += "its table lies outside the block";
        return false;
    }
    // Checked before reserve(), so a damaged count cannot claim memory for more records than the
    // table could hold.
    if (count > tableSize / kRecordHeadSize) {
        m_error += "its table is too short for " + std::to_string(count) + " resources";
        return false;
    }

    const std::uint8_t *table = m_file.data() + blockStart + tableOffset;
    std::uint64_t pos = 0;
    std::vector<ResourceInfo> resources;
    resources.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        // Records vary in length, so the count check above does not prove that this one fits. pos
        // never passes tableSize, so the difference cannot wrap.
        if (tableSize - pos < kRecordHeadSize) {
            m_error += "its table ends inside record " + std::to_string(i);
            return false;
        }
        const std::uint8_t *record = table + pos;
        const std::uint64_t offset = readU64(record + kRecordOffset);
        const std::uint64_t size = readU64(record + kRecordSize);
        const std::uint16_t typeLength = readU16(record + kRecordTypeLength);
        const std::uint16_t nameLength = readU16(record + kRecordNameLength);
        pos += kRecordHeadSize;
        // Type and name follow the head without a terminator, so both lengths must fit before
        // assign() reads them.
        if (tableSize - pos < std::uint64_t(typeLength) + nameLength) {
            m_error += "its table ends inside record " + std::to_string(i);
            return false;
        }
        // Resource bytes lie between the block's start and its table.
        if (offset > tableOffset || size > tableOffset - offset) {
            m_error += "resource " + std::to_string(i) + " lies outside the block";
            return false;
        }
        ResourceInfo info;
        info.type.assign(reinterpret_cast<const char *>(table + pos), typeLength);
        info.name.assign(reinterpret_cast<const char *>(table + pos + typeLength), nameLength);
        // A named resource gets id 0; the lookup by id passes over it because its name is not
        // empty.
        info.id = nameLength == 0 ? readU32(record + kRecordId) : 0;
        // The table counts from the block's start, the stored offset from the file's: 100 in a
        // block at 7000 becomes 7100.
        info.offset = blockStart + offset;
        info.size = size;
        pos += std::uint64_t(typeLength) + nameLength;
        resources.push_back(std::move(info));
    }
    // Bytes left over mean that the count and the table disagree.
    if (pos != tableSize) {
        m_error += "its table holds bytes after the last record";
        return false;
    }
    m_error.clear();
    m_errorKind = Error::None;
    // The members are filled only once every record has passed, so a failure never leaves a
    // partial list.
    m_resources = std::move(resources);
    m_programSize = blockStart;
    m_open = true;
    return true;
}

std::optional<std::span<const std::uint8_t>> ResourceBlock::resource(std::string_view type, std::uint32_t id) const
{
    for (const ResourceInfo &info : m_resources) {
        // The first match in table order wins if two resources share type and id.
        if (info.name.empty() && info.id == id && equalsIgnoringCase(info.type, type))
            return m_file.subspan(info.offset, info.size);
    }
    return std::nullopt;
}

std::optional<std::span<const std::uint8_t>> ResourceBlock::resource(std::string_view type, std::string_view name) const
{
    // "#131" goes to the lookup by id, so a resource stored under the text "#131" cannot be
    // reached by name.
    if (const auto id = integerName(name))
        return resource(type, *id);
    // Integer resources have an empty name and would match it in the loop below.
    if (name.empty())
        return std::nullopt;
    for (const ResourceInfo &info : m_resources) {
        if (equalsIgnoringCase(info.name, name) && equalsIgnoringCase(info.type, type))
            return m_file.subspan(info.offset, info.size);
    }
    return std::nullopt;
}

Sha256::Digest ResourceBlock::stamp() const
{
    // Stays all zeros while no block is open.
    Sha256::Digest digest{};
    if (m_open)
        std::memcpy(digest.data(), m_file.data() + m_file.size() - kStampTailSize, digest.size());
    return digest;
}

bool ResourceBlock::verifyStamp() const
{
    // Hashes every byte before the stamp, the program included, so the cost grows with the file.
    // m_open is tested first because the subtraction would wrap on an empty span.
    return m_open && Sha256::of(m_file.first(m_file.size() - kStampTailSize)) == stamp();
}

} // namespace lmf::archive
