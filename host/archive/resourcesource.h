#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace lmf::archive {

// Where a program's resources come from: its resource block (ResourceBlock),
// or memory in tests. Lookups are const and safe from many threads at once.
class ResourceSource
{
public:
    virtual ~ResourceSource() = default;

    // The bytes of the resource of this type and integer name, read in place;
    // nothing when there is none. Types compare ignoring ASCII case.
    virtual std::optional<std::span<const std::uint8_t>> resource(std::string_view type, std::uint32_t id) const = 0;
};

} // namespace lmf::archive
