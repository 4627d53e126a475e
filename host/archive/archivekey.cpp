/*
 * Turns the two hexadecimal key settings of the build into byte arrays, each parsed on first use
 * and kept for the life of the process; a malformed setting ends the process at that point.
 */
#include "archivekey.h"

#include "archivekeys_config.h"

#include <cstdio>
#include <cstdlib>

namespace lmf::archive {

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

ArchiveKey configuredKey(const char *hex)
{
    // CMake checks the settings when it configures; this only guards a hand-edited build.
    const auto key = parseArchiveKey(hex);
    if (!key) {
        std::fprintf(stderr, "lmf_archive: a built-in archive key is not 32 hexadecimal digits\n");
        std::abort();
    }
    return *key;
}

} // namespace

std::optional<ArchiveKey> parseArchiveKey(std::string_view hex)
{
    // The exact length keeps the index 2 * i + 1 in range, at most 31.
    if (hex.size() != 32)
        return std::nullopt;
    ArchiveKey key{};
    for (std::size_t i = 0; i < key.size(); ++i) {
        const int high = hexValue(hex[2 * i]);
        const int low = hexValue(hex[2 * i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        // The first digit is the high half: "1f" gives 1 * 16 + 15 = 31.
        key[i] = static_cast<std::uint8_t>(high * 16 + low);
    }
    return key;
}

const ArchiveKey &directoryKey()
{
    // A local static is initialised once, even when several threads make the first call together.
    static const ArchiveKey key = configuredKey(LMF_ARCHIVE_DIRECTORY_KEY_HEX);
    return key;
}

const ArchiveKey &entryKey()
{
    static const ArchiveKey key = configuredKey(LMF_ARCHIVE_ENTRY_KEY_HEX);
    return key;
}

} // namespace lmf::archive
