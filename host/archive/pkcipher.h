#pragma once

#include "archivekey.h"

#include <cstddef>
#include <cstdint>

namespace lmf::archive {

// The traditional PKWARE stream cipher of the ZIP application note, started
// from a key's 16 bytes instead of a password and without the 12-byte header.
// One object per stream: the keystream runs on across calls.
class PkCipher
{
public:
    explicit PkCipher(const ArchiveKey &key);

    void decipher(std::uint8_t *bytes, std::size_t count);
    void encipher(std::uint8_t *bytes, std::size_t count);

    void updateKeys(std::uint8_t plain);

private:
    std::uint32_t m_key0 = 0x12345678;
    std::uint32_t m_key1 = 0x23456789;
    std::uint32_t m_key2 = 0x34567890;
};

} // namespace lmf::archive
