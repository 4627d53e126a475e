/*
 * Draws port candidates: state 1 becomes 2745024, whose bits 16 to 30 are 41, swapped to 10496.
 */
#include "portdraw.h"

namespace lmf::server {

std::uint16_t PortDraw::next()
{
    m_state = m_state * 214013u + 2531011u;
    const std::uint16_t r = std::uint16_t((m_state >> 16) & 0x7fffu);
    return std::uint16_t((r >> 8) | (r << 8));
}

} // namespace lmf::server
