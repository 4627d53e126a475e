#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace lmf::archive {

// A cipher key: 16 bytes, all of which enter the cipher in order.
using ArchiveKey = std::array<std::uint8_t, 16>;

// Reads 32 hexadecimal digits (either case) as the 16 key bytes in order;
// anything else gives nothing.
std::optional<ArchiveKey> parseArchiveKey(std::string_view hex);

// The build's keys (build settings LMF_ARCHIVE_DIRECTORY_KEY and
// LMF_ARCHIVE_ENTRY_KEY); the host and the packer must agree on them.
const ArchiveKey &directoryKey();
const ArchiveKey &entryKey();

} // namespace lmf::archive
