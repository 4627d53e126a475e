#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <sys/types.h>

namespace lmf::pack {

// Windows file attribute bits the packer writes and reads.
inline constexpr std::uint32_t kAttributeReadOnly = 0x01;
inline constexpr std::uint32_t kAttributeHidden = 0x02;
inline constexpr std::uint32_t kAttributeSystem = 0x04;
inline constexpr std::uint32_t kAttributeDirectory = 0x10;
inline constexpr std::uint32_t kAttributeArchive = 0x20;
inline constexpr std::uint32_t kAttributeNormal = 0x80;

// FILETIME counts 100 ns steps from 1601-01-01 UTC.
inline constexpr std::uint64_t kFileTimeOfUnixEpoch = 116444736000000000ull;

std::uint64_t fileTimeFromUnix(const timespec &time);
timespec unixFromFileTime(std::uint64_t fileTime);

// What a Windows packer records for a file: "archive" always (set on every
// file Windows writes), "read-only" when the owner may not write it, "hidden"
// for a dot file.
std::uint32_t attributesFromMode(mode_t mode, const std::string &fileName);
// The permission bits an extracted file gets: read-only drops every write bit.
mode_t modeFromAttributes(std::uint32_t attributes, mode_t umask);

// "RHSDA" letters of the set attributes, "-" for the others.
std::string attributeLetters(std::uint32_t attributes);

// "2026-12-15 02:27:22" in UTC.
std::string formatFileTime(std::uint64_t fileTime);

struct FileTimes
{
    std::uint64_t creationTime = 0;
    std::uint64_t lastWriteTime = 0;
    mode_t mode = 0;
};

// The file's times as FILETIME: its birth time where the file system records
// one, else its modification time, and its modification time; false when the
// file cannot be examined.
bool readFileTimes(const std::string &path, FileTimes &times);

} // namespace lmf::pack
