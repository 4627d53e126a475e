#pragma once

#include "request.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lmf::server {

// The per-run secret every request must carry in the header kHeaderName:
// 256 bits from the system's random source, written as 64 hexadecimal
// digits. Only the host's own browser adds it, so other local programs and
// pages in other browsers cannot use the server. Never logged.
class ServerSecret
{
public:
    static constexpr std::string_view kHeaderName = "X-Corvalin-Secret";
    static constexpr std::size_t kBytes = 32;

    // A fresh secret; nothing when the random source fails.
    static std::optional<ServerSecret> generate();
    explicit ServerSecret(std::string value) : m_value(std::move(value)) {}

    const std::string &value() const { return m_value; }
    // "X-Corvalin-Secret: VALUE", the line a client sends.
    std::string headerLine() const;
    // Compares in time independent of where the texts differ.
    bool matches(std::string_view candidate) const;

private:
    std::string m_value;
};

// Whether a request may be answered: exactly one Host header, equal to
// "127.0.0.1:PORT" (a page that rebinds its own name to the loopback address
// sends its own name), and exactly one secret header with the secret.
bool requestAllowed(const Request &request, std::uint16_t port, const ServerSecret &secret);

} // namespace lmf::server
