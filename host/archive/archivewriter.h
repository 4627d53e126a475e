#pragma once

#include "archivekey.h"
#include "result.h"

#include <cstdint>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

namespace lmf::archive {

// What the packer records about a file besides its bytes.
struct ArchiveFileInfo
{
    std::string name; // relative, "\" between folders
    std::uint64_t creationTime = 0;  // FILETIME
    std::uint64_t lastWriteTime = 0; // FILETIME
    std::uint32_t attributes = 0;
};

// Builds the two archive resources: each added file is encoded at once and
// its bytes handed back for the caller to append to the data resource, so
// only one file is held in memory; the directory comes last.
class ArchiveWriter
{
public:
    static constexpr std::size_t kMaxNameLength = 259; // the name field keeps a NUL

    explicit ArchiveWriter(std::uint32_t servingMode);
    ArchiveWriter(std::uint32_t servingMode, const ArchiveKey &directoryKey, const ArchiveKey &entryKey);

    // The encoded bytes of the file, which follow the previous file's in the data resource.
    Result<std::vector<std::uint8_t>> addFile(const ArchiveFileInfo &info, std::span<const std::uint8_t> bytes);

    std::uint32_t entryCount() const { return m_entryCount; }
    std::uint64_t dataSize() const { return m_dataSize; }

    // The directory resource: the decoded size (u32) and the encoded directory.
    Result<std::vector<std::uint8_t>> directoryResource() const;

private:
    ArchiveKey m_directoryKey;
    ArchiveKey m_entryKey;
    std::vector<std::uint8_t> m_directory;
    std::uint32_t m_entryCount = 0;
    std::uint64_t m_dataSize = 0;
    std::unordered_set<std::string> m_foldedNames;
};

} // namespace lmf::archive
