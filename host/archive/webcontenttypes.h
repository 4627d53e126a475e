#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace lmf::archive {

// The content types web code depends on, by entry name, looked up before
// the system's MIME database on both content channels: a module, a
// WebAssembly file or a font served under another type is refused by the
// browser, and the database names some of them differently or not at all.
// Empty for names the table does not know.
inline std::string_view webContentType(std::string_view name)
{
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 14> table = {{
        {".wasm", "application/wasm"},
        {".mjs", "text/javascript"},
        {".js", "text/javascript"},
        {".json", "application/json"},
        {".map", "application/json"},
        {".svg", "image/svg+xml"},
        {".woff", "font/woff"},
        {".woff2", "font/woff2"},
        {".webp", "image/webp"},
        {".avif", "image/avif"},
        {".webm", "video/webm"},
        {".mp4", "video/mp4"},
        {".css", "text/css"},
        {".txt", "text/plain"},
    }};
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos)
        return {};
    const std::string_view extension = name.substr(dot);
    for (const auto &[known, type] : table) {
        if (known.size() == extension.size()) {
            bool same = true;
            for (std::size_t i = 0; i < known.size() && same; ++i) {
                const char c = extension[i];
                same = (c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c) == known[i];
            }
            if (same)
                return type;
        }
    }
    return {};
}

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates
// or values past U+10FFFF).
inline bool isValidUtf8(std::span<const std::uint8_t> bytes)
{
    std::size_t i = 0;
    const std::size_t n = bytes.size();
    while (i < n) {
        const std::uint8_t b = bytes[i];
        if (b < 0x80) {
            ++i;
            continue;
        }
        std::size_t length = 0;
        std::uint8_t low = 0x80, high = 0xBF;
        if (b >= 0xC2 && b <= 0xDF) {
            length = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            length = 3;
            if (b == 0xE0)
                low = 0xA0;
            else if (b == 0xED)
                high = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            length = 4;
            if (b == 0xF0)
                low = 0x90;
            else if (b == 0xF4)
                high = 0x8F;
        } else {
            return false;
        }
        if (n - i < length)
            return false;
        if (bytes[i + 1] < low || bytes[i + 1] > high)
            return false;
        for (std::size_t k = 2; k < length; ++k) {
            if (bytes[i + k] < 0x80 || bytes[i + k] > 0xBF)
                return false;
        }
        i += length;
    }
    return true;
}

// A text type (text/..., JSON, JavaScript, XML, SVG) names its charset when
// the content is valid UTF-8, so that a page without <meta charset> is not
// read in the system's legacy encoding. Other types, a type that names a
// charset already, and text that is not UTF-8 stay as they are.
inline std::string withUtf8Charset(std::string_view type, std::span<const std::uint8_t> content)
{
    std::string result(type);
    const auto startsWith = [&](std::string_view prefix) { return type.substr(0, prefix.size()) == prefix; };
    const bool text = startsWith("text/") || type == "application/json" || type == "application/javascript"
                      || type == "application/xml" || type == "image/svg+xml" || type == "application/xhtml+xml";
    if (text && type.find(';') == std::string_view::npos && isValidUtf8(content))
        result += "; charset=utf-8";
    return result;
}

} // namespace lmf::archive
