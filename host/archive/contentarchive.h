#pragma once

#include "archivekey.h"
#include "entrydata.h"
#include "resourcesource.h"
#include "result.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lmf::archive {

// One file of the packaged application, as the directory records it.
struct ArchiveEntry
{
    std::string name; // relative path; "\" or "/" between folders
    std::uint32_t offset = 0;
    std::uint32_t storedSize = 0;
    std::uint32_t size = 0;
    std::uint64_t creationTime = 0;  // FILETIME: 100 ns units since 1601, UTC
    std::uint64_t lastWriteTime = 0; // FILETIME
    std::uint32_t attributes = 0;    // Windows file attribute bits
};

// The packaged application in the program's resources: a directory ("BIN"
// 131) and a data block ("BIN" 129), each entry a raw deflate stream under
// the stream cipher. open() decodes and checks the directory; afterwards
// everything is read-only, and entry, read and find may run on many threads
// at once without a lock. The resource source must outlive the archive.
class ContentArchive
{
public:
    static constexpr std::string_view kResourceType = "BIN";
    static constexpr std::uint32_t kDirectoryResource = 131;
    static constexpr std::uint32_t kDataResource = 129;

    // Decoded directory layout.
    static constexpr std::size_t kHeaderSize = 652;
    static constexpr std::size_t kEntrySize = 292;
    static constexpr std::size_t kNameSize = 260;
    static constexpr std::size_t kHeaderEntryCount = 8;
    static constexpr std::size_t kHeaderServingMode = 16;
    static constexpr std::size_t kEntryOffset = 260;
    static constexpr std::size_t kEntryStoredSize = 264;
    static constexpr std::size_t kEntrySizeField = 268;
    static constexpr std::size_t kEntryCreationTime = 272;
    static constexpr std::size_t kEntryLastWriteTime = 280;
    static constexpr std::size_t kEntryAttributes = 288;

    ContentArchive();
    ContentArchive(const ArchiveKey &directoryKey, const ArchiveKey &entryKey);

    bool open(const ResourceSource &module, std::uint32_t directoryName = kDirectoryResource,
              std::uint32_t dataName = kDataResource);
    void close();
    const std::string &errorString() const { return m_error; }

    std::uint32_t entryCount() const { return m_entryCount; }
    std::uint32_t servingMode() const { return m_servingMode; }
    std::optional<ArchiveEntry> entry(std::uint32_t index) const;
    // The decoded file and two zero bytes; nothing for a bad index or a damaged entry.
    std::optional<EntryData> read(std::uint32_t index) const;
    // As read, with the reason when it fails.
    Result<EntryData> decodeEntry(std::uint32_t index) const;
    // The first entry whose name equals `name`, ignoring ASCII case and slash direction; or -1.
    int find(std::string_view name) const;

    // Whether a name is that of a VBScript file (".vbs" from its last full stop).
    static bool isVbScriptName(std::string_view name);
    // The comparison of find.
    static bool namesMatch(std::string_view a, std::string_view b);

private:
    bool fail(std::string message);
    const std::uint8_t *entryRecord(std::uint32_t index) const;

    ArchiveKey m_directoryKey;
    ArchiveKey m_entryKey;
    const ResourceSource *m_module = nullptr;
    std::uint32_t m_directoryName = 0;
    std::uint32_t m_dataName = 0;
    EntryData m_directory; // the decoded directory, kept as decoded
    // (hash of the folded name, index), ordered: find looks names up here
    // instead of walking every entry, and still answers with the first match.
    std::vector<std::pair<std::uint64_t, std::uint32_t>> m_nameIndex;
    std::uint32_t m_entryCount = 0;
    std::uint32_t m_servingMode = 0;
    std::string m_error;
};

} // namespace lmf::archive
