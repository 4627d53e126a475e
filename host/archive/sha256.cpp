/*
 * Feeds spans of bytes to Qt's incremental hash and copies the digest out as a fixed array.
 * Splitting the input into pieces does not change the digest.
 */
#include "sha256.h"

#include <QCryptographicHash>

#include <algorithm>
#include <cstring>

namespace lmf::archive {

Sha256::Sha256() : m_hash(std::make_unique<QCryptographicHash>(QCryptographicHash::Sha256)) {}

// Defined here because unique_ptr needs the complete QCryptographicHash to delete it.
Sha256::~Sha256() = default;

void Sha256::add(std::span<const std::uint8_t> bytes)
{
    // QByteArrayView counts in qsizetype; pieces keep very large spans exact.
    constexpr std::size_t kPiece = std::size_t(1) << 30;
    while (!bytes.empty()) {
        const std::size_t n = std::min(bytes.size(), kPiece);
        m_hash->addData(QByteArrayView(reinterpret_cast<const char *>(bytes.data()), qsizetype(n)));
        bytes = bytes.subspan(n);
    }
}

Sha256::Digest Sha256::result() const
{
    // The view points into the hash object's own storage, so the bytes are copied before
    // returning.
    const QByteArrayView view = m_hash->resultView();
    Digest digest{};
    std::memcpy(digest.data(), view.data(), std::min<std::size_t>(digest.size(), std::size_t(view.size())));
    return digest;
}

Sha256::Digest Sha256::of(std::span<const std::uint8_t> bytes)
{
    Sha256 hash;
    hash.add(bytes);
    return hash.result();
}

} // namespace lmf::archive
