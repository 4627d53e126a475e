#pragma once

#include <cstdint>

namespace lmf::server {

// The server's port candidates: the C library's rand() (state * 214013 +
// 2531011, bits 16 to 30 of the new state), never seeded, so every run
// starts from state 1; each draw read as a 16-bit number in network byte
// order, i.e. with its two bytes swapped. A run's first candidates are
// therefore 10496, 9032, 48664 and 33895.
class PortDraw
{
public:
    // The next candidate, acceptable or not.
    std::uint16_t next();

    // Whether a candidate may be tried at all: 2048 or above, and not 65535.
    static bool acceptable(std::uint16_t port) { return port >= 2048 && port != 65535; }

private:
    std::uint32_t m_state = 1;
};

} // namespace lmf::server
