/*
 * Makes the secret that requests must carry, formats it for a client and decides which requests
 * may be answered. A generated value goes out through headerLine(), comes back in a request, and
 * requestAllowed() hands it to matches() once the headers have been counted.
 */
#include "serversecret.h"

#include <sys/random.h>

#include <array>
#include <cerrno>

namespace lmf::server {

std::optional<ServerSecret> ServerSecret::generate()
{
    std::array<unsigned char, kBytes> bytes{};
    std::size_t got = 0;
    while (got < bytes.size()) {
        // May deliver fewer bytes than asked or be interrupted, so each round continues at `got`.
        const ssize_t n = getrandom(bytes.data() + got, bytes.size() - got, 0);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        got += std::size_t(n);
    }
    static const char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(kBytes * 2);
    for (const unsigned char b : bytes) {
        // High half first: 0x3f becomes "3f".
        text.push_back(digits[b >> 4]);
        text.push_back(digits[b & 15]);
    }
    return ServerSecret(std::move(text));
}

std::string ServerSecret::headerLine() const
{
    return std::string(kHeaderName) + ": " + m_value;
}

bool ServerSecret::matches(std::string_view candidate) const
{
    if (m_value.empty() || candidate.size() != m_value.size())
        return false;
    // Collects differing bits from every position, so the loop has no early exit.
    unsigned char difference = 0;
    for (std::size_t i = 0; i < m_value.size(); ++i)
        difference |= static_cast<unsigned char>(m_value[i] ^ candidate[i]);
    return difference == 0;
}

bool requestAllowed(const Request &request, std::uint16_t port, const ServerSecret &secret)
{
    if (request.headerCount("Host") != 1 || request.headerCount(ServerSecret::kHeaderName) != 1)
        return false;
    if (request.header("Host") != "127.0.0.1:" + std::to_string(port))
        return false;
    return secret.matches(request.header(ServerSecret::kHeaderName));
}

} // namespace lmf::server
