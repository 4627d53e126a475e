#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// Layout of the resource block appended to a program file (docs/archive-format.md):
//   [program][resource bytes ...][table][trailer]
// All integers little-endian; offsets count from the block's first byte.
namespace lmf::archive::blockformat {

inline constexpr char kMagic[8] = {'L', 'M', 'F', 'R', 'S', 'R', 'C', '1'};
inline constexpr std::uint32_t kVersion = 1;

// Trailer, the last bytes of the file.
inline constexpr std::size_t kTrailerSize = 72;
inline constexpr std::size_t kTrailerBlockSize = 0;     // u64: block start to end of file
inline constexpr std::size_t kTrailerTableOffset = 8;   // u64
inline constexpr std::size_t kTrailerTableSize = 16;    // u64
inline constexpr std::size_t kTrailerCount = 24;        // u32: number of resources
inline constexpr std::size_t kTrailerVersion = 28;      // u32
inline constexpr std::size_t kTrailerStamp = 32;        // 32 bytes: SHA-256 of the file before the stamp
inline constexpr std::size_t kTrailerMagic = 64;        // 8 bytes
inline constexpr std::size_t kStampSize = 32;
// The stamp covers every byte of the file in front of it.
inline constexpr std::size_t kStampTailSize = kTrailerSize - kTrailerStamp;

// Table record: a fixed head, then the type's and the name's bytes.
inline constexpr std::size_t kRecordHeadSize = 24;
inline constexpr std::size_t kRecordOffset = 0;      // u64
inline constexpr std::size_t kRecordSize = 8;        // u64
inline constexpr std::size_t kRecordId = 16;         // u32: integer name, used when nameLength is 0
inline constexpr std::size_t kRecordTypeLength = 20; // u16
inline constexpr std::size_t kRecordNameLength = 22; // u16

// Resource bytes start on this boundary inside the block.
inline constexpr std::size_t kAlignment = 16;

inline std::uint16_t readU16(const std::uint8_t *p) { return std::uint16_t(p[0] | (p[1] << 8)); }
inline std::uint32_t readU32(const std::uint8_t *p)
{
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}
inline std::uint64_t readU64(const std::uint8_t *p) { return readU32(p) | (std::uint64_t(readU32(p + 4)) << 32); }

inline void writeU16(std::uint8_t *p, std::uint16_t v)
{
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
}
inline void writeU32(std::uint8_t *p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = std::uint8_t(v >> (8 * i));
}
inline void writeU64(std::uint8_t *p, std::uint64_t v)
{
    writeU32(p, std::uint32_t(v));
    writeU32(p + 4, std::uint32_t(v >> 32));
}

} // namespace lmf::archive::blockformat
