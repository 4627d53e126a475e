#include "streamcodec.h"

#include "pkcipher.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace lmf::archive {

std::string zlibResultText(int code)
{
    switch (code) {
    case Z_OK:
        return "ok";
    case Z_STREAM_END:
        return "end of stream";
    case Z_NEED_DICT:
        return "the stream asks for a preset dictionary";
    case Z_ERRNO:
        return "file error";
    case Z_STREAM_ERROR:
        return "inconsistent stream state";
    case Z_DATA_ERROR:
        return "damaged compressed data";
    case Z_MEM_ERROR:
        return "out of memory";
    case Z_BUF_ERROR:
        return "compressed data cut short";
    case Z_VERSION_ERROR:
        return "incompatible zlib version";
    default:
        return "unknown zlib result " + std::to_string(code);
    }
}

namespace {

// Owns the inflate state so that every way out of decodeStream ends it.
class Inflater
{
public:
    Inflater() { m_result = inflateInit2(&m_stream, -MAX_WBITS); }
    ~Inflater()
    {
        if (m_result == Z_OK)
            inflateEnd(&m_stream);
    }
    Inflater(const Inflater &) = delete;
    Inflater &operator=(const Inflater &) = delete;

    int initResult() const { return m_result; }
    z_stream &stream() { return m_stream; }

private:
    z_stream m_stream{};
    int m_result = Z_OK;
};

} // namespace

Result<EntryData> decodeStream(std::span<const std::uint8_t> encoded, std::uint32_t size, const ArchiveKey &key)
{
    using R = Result<EntryData>;
    if (size > encoded.size() * kMaxDeflateExpansion + kExpansionSlack)
        return R::failure("the decoded size " + std::to_string(size) + " is more than " + std::to_string(encoded.size())
                          + " compressed bytes can hold");

    EntryData out = EntryData::zeroed(size);
    if (out.isNull())
        return R::failure("out of memory for " + std::to_string(size) + " bytes");

    Inflater inflater;
    if (inflater.initResult() != Z_OK)
        return R::failure("cannot start the decompressor: " + zlibResultText(inflater.initResult()));
    z_stream &zs = inflater.stream();

    PkCipher cipher(key);
    std::array<std::uint8_t, kInputBlockSize> input;
    std::array<std::uint8_t, kOutputWindowSize> window;
    std::size_t consumed = 0;
    std::size_t produced = 0;
    bool windowWasFilled = false;

    for (;;) {
        zs.next_out = window.data();
        zs.avail_out = static_cast<uInt>(window.size());

        if (zs.avail_in == 0) {
            const std::size_t chunk = std::min(kInputBlockSize, encoded.size() - consumed);
            if (chunk > 0) {
                std::memcpy(input.data(), encoded.data() + consumed, chunk);
                cipher.decipher(input.data(), chunk);
                consumed += chunk;
                zs.next_in = input.data();
                zs.avail_in = static_cast<uInt>(chunk);
            } else if (produced >= size) {
                // All input is used and the buffer is full. When the last step
                // filled the whole window, zlib may still hold output: a stream
                // longer than the buffer must not pass as a complete one.
                if (windowWasFilled) {
                    inflate(&zs, Z_SYNC_FLUSH);
                    if (zs.avail_out != window.size())
                        return R::failure("the stream holds more than " + std::to_string(size) + " bytes");
                }
                break;
            }
        }

        const int rc = inflate(&zs, Z_SYNC_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END)
            return R::failure("cannot decompress: " + zlibResultText(rc));

        const std::size_t got = window.size() - zs.avail_out;
        if (got > size - produced)
            return R::failure("the stream holds more than " + std::to_string(size) + " bytes");
        std::memcpy(out.data() + produced, window.data(), got);
        produced += got;
        windowWasFilled = zs.avail_out == 0;

        if (rc == Z_STREAM_END)
            break;
    }
    // The two bytes after the file are zero from the allocation.
    return out;
}

Result<std::vector<std::uint8_t>> encodeStream(std::span<const std::uint8_t> plain, const ArchiveKey &key)
{
    using R = Result<std::vector<std::uint8_t>>;
    z_stream zs{};
    int rc = deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    if (rc != Z_OK)
        return R::failure("cannot start the compressor: " + zlibResultText(rc));

    std::vector<std::uint8_t> out(deflateBound(&zs, static_cast<uLong>(plain.size())));
    // zlib counts in uInt: hand over large files in pieces.
    constexpr std::size_t kPiece = std::size_t(1) << 30;
    std::size_t fed = 0;
    zs.next_out = out.data();
    for (;;) {
        if (zs.avail_in == 0 && fed < plain.size()) {
            const std::size_t piece = std::min(plain.size() - fed, kPiece);
            zs.next_in = const_cast<Bytef *>(plain.data() + fed);
            zs.avail_in = static_cast<uInt>(piece);
            fed += piece;
        }
        const std::size_t room = out.size() - static_cast<std::size_t>(zs.next_out - out.data());
        zs.avail_out = static_cast<uInt>(std::min(room, kPiece));
        const bool last = fed == plain.size();
        rc = deflate(&zs, last ? Z_FINISH : Z_NO_FLUSH);
        if (rc != Z_OK)
            break;
    }
    const std::size_t written = zs.next_out - out.data();
    deflateEnd(&zs);
    if (rc != Z_STREAM_END)
        return R::failure("cannot compress: " + zlibResultText(rc));

    out.resize(written);
    PkCipher cipher(key);
    cipher.encipher(out.data(), out.size());
    return out;
}

} // namespace lmf::archive
