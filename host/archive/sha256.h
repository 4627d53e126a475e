/*
 * Wraps an incremental SHA-256 behind a pointer, so including code needs no Qt header; add() takes
 * bytes in order, result() reads the digest, and of() does both for one span.
 */
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>

class QCryptographicHash;

namespace lmf::archive {

// SHA-256 over bytes handed in pieces (Qt's implementation underneath).
class Sha256
{
public:
    using Digest = std::array<std::uint8_t, 32>;

    Sha256();
    ~Sha256();
    Sha256(const Sha256 &) = delete;
    Sha256 &operator=(const Sha256 &) = delete;

    void add(std::span<const std::uint8_t> bytes);
    Digest result() const;

    static Digest of(std::span<const std::uint8_t> bytes);

private:
    std::unique_ptr<QCryptographicHash> m_hash;
};

} // namespace lmf::archive
