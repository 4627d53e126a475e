#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string_view>

namespace lmf::archive {

// A decoded file: size() bytes followed by two zero bytes, so a text entry can
// be used directly as a NUL-terminated 8-bit or UTF-16 string. The caller owns it.
class EntryData
{
public:
    EntryData() = default;

    // size + 2 zero bytes; nothing (isNull) when memory runs out. calloc leaves
    // large buffers to the kernel's zero pages until they are written.
    static EntryData zeroed(std::uint32_t size)
    {
        EntryData data;
        data.m_bytes.reset(static_cast<std::uint8_t *>(std::calloc(std::size_t(size) + 2, 1)));
        data.m_size = data.m_bytes ? size : 0;
        return data;
    }

    bool isNull() const { return !m_bytes; }
    std::uint32_t size() const { return m_size; }
    std::uint8_t *data() { return m_bytes.get(); }
    const std::uint8_t *data() const { return m_bytes.get(); }
    const char *c_str() const { return reinterpret_cast<const char *>(m_bytes.get()); }
    std::span<const std::uint8_t> bytes() const { return {m_bytes.get(), m_size}; }
    std::string_view view() const { return {c_str(), m_size}; }

private:
    struct FreeDeleter
    {
        void operator()(std::uint8_t *p) const { std::free(p); }
    };
    std::unique_ptr<std::uint8_t[], FreeDeleter> m_bytes;
    std::uint32_t m_size = 0;
};

} // namespace lmf::archive
