/*
 * Picks one image from the bytes of an icon file and decodes it. pickTrayIconEntry gives an index
 * or -1, and decodeIconEntry accepts that -1 and answers with a null image, so the two can be
 * chained. Both rely on entryCount for bounds.
 */
#include "iconfile.h"

#include <QByteArray>

namespace lmf::externals {

namespace {

constexpr size_t kDirectoryHeader = 6;
constexpr size_t kDirectoryEntry = 16;

// Little-endian and unchecked: the caller must ensure that two bytes exist at `at`.
uint16_t u16(std::span<const uint8_t> b, size_t at)
{
    return uint16_t(b[at] | (b[at + 1] << 8));
}

uint32_t u32(std::span<const uint8_t> b, size_t at)
{
    return uint32_t(b[at]) | (uint32_t(b[at + 1]) << 8) | (uint32_t(b[at + 2]) << 16) | (uint32_t(b[at + 3]) << 24);
}

// Number of directory entries that lie wholly inside the file; 0 when it is
// not an icon file.
int entryCount(std::span<const uint8_t> file)
{
    if (file.size() < kDirectoryHeader || u16(file, 0) != 0 || u16(file, 2) != 1)
        return 0;
    const size_t count = u16(file, 4);
    // The declared count is not enough. A 40-byte file claiming 3 entries has room for (40 - 6) /
    // 16 = 2, so 2 is returned.
    const size_t fits = (file.size() - kDirectoryHeader) / kDirectoryEntry;
    return int(std::min(count, fits));
}

} // namespace

int pickTrayIconEntry(std::span<const uint8_t> file)
{
    const int count = entryCount(file);
    // All entries are tried for 16 before any for 32, so a later 16 beats an earlier 32.
    for (uint8_t wanted : {uint8_t(16), uint8_t(32)}) {
        for (int i = 0; i < count; ++i) {
            if (file[kDirectoryHeader + size_t(i) * kDirectoryEntry] == wanted)
                return i;
        }
    }
    return -1;
}

QImage decodeIconEntry(std::span<const uint8_t> file, int entry)
{
    if (entry < 0 || entry >= entryCount(file))
        return {};
    const size_t at = kDirectoryHeader + size_t(entry) * kDirectoryEntry;
    const uint32_t size = u32(file, at + 8);
    const uint32_t offset = u32(file, at + 12);
    // The offset is tested first, since the subtraction would otherwise wrap around.
    if (offset > file.size() || size > file.size() - offset || size == 0)
        return {};
    // A one-image icon file around the chosen entry, for the image reader.
    QByteArray single;
    single.reserve(int(kDirectoryHeader + kDirectoryEntry + size));
    single.append("\0\0\1\0\1\0", 6);
    single.append(reinterpret_cast<const char *>(file.data() + at), 8); // size, colours, planes, bits
    single.append(reinterpret_cast<const char *>(file.data() + at + 8), 4); // bytes in the image
    // The image now follows the single entry directly, at 6 + 16 = 22.
    const uint32_t newOffset = uint32_t(kDirectoryHeader + kDirectoryEntry);
    const char offsetBytes[4] = {char(newOffset & 0xFF), char((newOffset >> 8) & 0xFF), 0, 0};
    single.append(offsetBytes, 4);
    single.append(reinterpret_cast<const char *>(file.data() + offset), qsizetype(size));
    return QImage::fromData(single, "ICO");
}

} // namespace lmf::externals
