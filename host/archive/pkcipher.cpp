/*
 * Encrypts and decrypts bytes in place with three 32-bit keys that advance on each plain byte. The
 * constructor mixes in the archive key; then either decipher or encipher must run over the stream
 * in order from its start, in chunks of any size.
 */
#include "pkcipher.h"

#include <zlib.h>

namespace lmf::archive {

namespace {

// The standard CRC-32 table, as zlib builds it; the cipher steps the CRC one byte at a time.
const z_crc_t *crcTable()
{
    static const z_crc_t *table = get_crc_table();
    return table;
}

inline std::uint32_t crcStep(const z_crc_t *table, std::uint32_t crc, std::uint8_t byte)
{
    return table[(crc ^ byte) & 0xffu] ^ (crc >> 8);
}

} // namespace

PkCipher::PkCipher(const ArchiveKey &key)
{
    for (const std::uint8_t byte : key)
        updateKeys(byte);
}

void PkCipher::updateKeys(std::uint8_t plain)
{
    const z_crc_t *table = crcTable();
    m_key0 = crcStep(table, m_key0, plain);
    // Each key feeds the next: key 1 takes the low byte of the new key 0, and key 2 the top byte
    // of the new key 1, so the order of these lines matters.
    m_key1 = (m_key1 + (m_key0 & 0xffu)) * 134775813u + 1u;
    m_key2 = crcStep(table, m_key2, static_cast<std::uint8_t>(m_key1 >> 24));
}

void PkCipher::decipher(std::uint8_t *bytes, std::size_t count)
{
    const z_crc_t *table = crcTable();
    // Kept in locals because a write through the byte pointer could alias the members, and stored
    // back after the loop so that the next call continues the stream.
    std::uint32_t k0 = m_key0, k1 = m_key1, k2 = m_key2;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t temp = (k2 | 2u) & 0xffffu;
        // With k2 = 0x34567890, temp is 0x7892 and the keystream byte is 0xAB. The product of two
        // 16-bit values fits 32 bits.
        const std::uint8_t plain = bytes[i] ^ static_cast<std::uint8_t>((temp * (temp ^ 1u)) >> 8);
        bytes[i] = plain;
        k0 = crcStep(table, k0, plain);
        k1 = (k1 + (k0 & 0xffu)) * 134775813u + 1u;
        k2 = crcStep(table, k2, static_cast<std::uint8_t>(k1 >> 24));
    }
    m_key0 = k0;
    m_key1 = k1;
    m_key2 = k2;
}

void PkCipher::encipher(std::uint8_t *bytes, std::size_t count)
{
    const z_crc_t *table = crcTable();
    std::uint32_t k0 = m_key0, k1 = m_key1, k2 = m_key2;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t temp = (k2 | 2u) & 0xffffu;
        // The keys advance on the plain byte, so it is saved before it is overwritten.
        const std::uint8_t plain = bytes[i];
        bytes[i] = plain ^ static_cast<std::uint8_t>((temp * (temp ^ 1u)) >> 8);
        k0 = crcStep(table, k0, plain);
        k1 = (k1 + (k0 & 0xffu)) * 134775813u + 1u;
        k2 = crcStep(table, k2, static_cast<std::uint8_t>(k1 >> 24));
    }
    m_key0 = k0;
    m_key1 = k1;
    m_key2 = k2;
}

} // namespace lmf::archive
