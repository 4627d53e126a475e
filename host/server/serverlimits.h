#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace lmf::server {

// What one client may cost the server. Every limit ends a connection
// without a response, like any other refused request.
struct ServerLimits
{
    // Bytes of the request line and headers, up to and including the blank line.
    static constexpr std::size_t kMaxHeaderBytes = 64 * 1024;
    // Body bytes a POST may announce; the body is read and thrown away.
    static constexpr std::size_t kMaxBodyBytes = 1024 * 1024;
    // Time from accepting a connection until its whole request has arrived:
    // idle and trickling clients are dropped after it.
    static constexpr std::chrono::milliseconds kRequestTimeout{10000};
    // Connections open at once; beyond it new ones are closed at once.
    static constexpr std::size_t kMaxConnections = 1000;

    std::size_t maxHeaderBytes = kMaxHeaderBytes;
    std::size_t maxBodyBytes = kMaxBodyBytes;
    std::chrono::milliseconds requestTimeout = kRequestTimeout;
    std::size_t maxConnections = kMaxConnections;
};

} // namespace lmf::server
