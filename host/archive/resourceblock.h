#pragma once

#include "resourcesource.h"
#include "sha256.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lmf::archive {

// One resource in a program file's resource block. A resource has an integer
// name (id) or a text name.
struct ResourceInfo
{
    std::string type;
    std::uint32_t id = 0;
    std::string name; // empty for an integer name
    std::uint64_t offset = 0; // from the start of the file
    std::uint64_t size = 0;
};

// The resources appended to a program file by the packer: the packaged
// archive ("BIN" 131 and 129), and the host's icons and other resources.
// The file is memory-mapped and read in place; resource spans stay valid
// until close() or destruction. Once open, lookups are read-only and safe
// from many threads at once.
class ResourceBlock final : public ResourceSource
{
public:
    ResourceBlock() = default;
    ~ResourceBlock() override;
    ResourceBlock(ResourceBlock &&other) noexcept;
    ResourceBlock &operator=(ResourceBlock &&other) noexcept;
    ResourceBlock(const ResourceBlock &) = delete;
    ResourceBlock &operator=(const ResourceBlock &) = delete;

    // Maps a program file and reads its block's table.
    bool open(const std::string &programPath);
    // The running program's own file.
    bool openSelf();
    // A file image held by the caller, who keeps it alive while this is open.
    bool openBytes(std::span<const std::uint8_t> file);
    void close();

    enum class Error { None, CannotRead, NoBlock, Damaged };

    bool isOpen() const { return m_open; }
    Error error() const { return m_errorKind; }
    const std::string &errorString() const { return m_error; }

    // Whether the file ends in something that looks like a block (its magic),
    // damaged or not: tells "no block" apart from "damaged block".
    static bool hasTrailer(std::span<const std::uint8_t> file);

    const std::vector<ResourceInfo> &resources() const { return m_resources; }
    std::optional<std::span<const std::uint8_t>> resource(std::string_view type, std::uint32_t id) const override;
    // A text name; "#123" means the integer name 123, as on Windows.
    std::optional<std::span<const std::uint8_t>> resource(std::string_view type, std::string_view name) const;

    // The file's bytes and the length of the program in front of the block.
    std::span<const std::uint8_t> fileBytes() const { return m_file; }
    std::uint64_t programSize() const { return m_programSize; }

    // The integrity stamp written by the packer, and whether the file still matches it.
    Sha256::Digest stamp() const;
    bool verifyStamp() const;

private:
    bool fail(Error kind, std::string message);
    bool parse();

    std::span<const std::uint8_t> m_file;
    void *m_mapping = nullptr;
    std::size_t m_mappingSize = 0;
    bool m_open = false;
    std::uint64_t m_programSize = 0;
    std::vector<ResourceInfo> m_resources;
    Error m_errorKind = Error::None;
    std::string m_error;
};

} // namespace lmf::archive
