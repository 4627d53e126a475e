#include "streamcodec.h"

#include "pkcipher.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <memory>
#include <thread>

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

// Deciphers the stream on the calling thread, one input block at a time.
class SerialBlocks
{
public:
    SerialBlocks(std::span<const std::uint8_t> encoded, const ArchiveKey &key) : m_encoded(encoded), m_cipher(key) {}

    // The next deciphered block; empty at the end of the stream.
    std::span<const std::uint8_t> next()
    {
        const std::size_t chunk = std::min(kInputBlockSize, m_encoded.size() - m_consumed);
        if (chunk == 0)
            return {}; // an empty stream may have no address at all
        std::memcpy(m_block.data(), m_encoded.data() + m_consumed, chunk);
        m_cipher.decipher(m_block.data(), chunk);
        m_consumed += chunk;
        return {m_block.data(), chunk};
    }

private:
    std::span<const std::uint8_t> m_encoded;
    PkCipher m_cipher;
    std::array<std::uint8_t, kInputBlockSize> m_block;
    std::size_t m_consumed = 0;
};

// Deciphers the stream on a second thread into a ring of blocks that the
// calling thread inflates in order. A block is reused only after inflate has
// taken all of it; the destructor stops and joins the thread on every path.
class PipelinedBlocks
{
public:
    PipelinedBlocks(std::span<const std::uint8_t> encoded, const ArchiveKey &key)
        : m_encoded(encoded), m_blockCount((encoded.size() + kPipelineBlockSize - 1) / kPipelineBlockSize),
          m_ring(new std::uint8_t[kPipelineBlocks * kPipelineBlockSize]), m_thread([this, key] { decipherAll(key); })
    {
    }
    ~PipelinedBlocks()
    {
        m_stop.store(true);
        m_released.fetch_add(kPipelineBlocks);
        m_released.notify_one();
        m_thread.join();
    }
    PipelinedBlocks(const PipelinedBlocks &) = delete;
    PipelinedBlocks &operator=(const PipelinedBlocks &) = delete;

    std::span<const std::uint8_t> next()
    {
        // The block handed out before this call has been inflated completely.
        if (m_next > 0) {
            m_released.store(m_next);
            m_released.notify_one();
        }
        if (m_next == m_blockCount)
            return {};
        std::size_t ready = m_ready.load();
        while (ready <= m_next) {
            m_ready.wait(ready);
            ready = m_ready.load();
        }
        const std::size_t index = m_next++;
        return {slot(index), blockLength(index)};
    }

private:
    std::uint8_t *slot(std::size_t index) { return m_ring.get() + (index % kPipelineBlocks) * kPipelineBlockSize; }
    std::size_t blockLength(std::size_t index) const
    {
        return std::min(kPipelineBlockSize, m_encoded.size() - index * kPipelineBlockSize);
    }

    void decipherAll(const ArchiveKey &key)
    {
        PkCipher cipher(key);
        for (std::size_t index = 0; index < m_blockCount; ++index) {
            std::size_t released = m_released.load();
            while (index >= released + kPipelineBlocks && !m_stop.load()) {
                m_released.wait(released);
                released = m_released.load();
            }
            if (m_stop.load())
                return;
            std::uint8_t *block = slot(index);
            const std::size_t length = blockLength(index);
            std::memcpy(block, m_encoded.data() + index * kPipelineBlockSize, length);
            cipher.decipher(block, length);
            m_ready.store(index + 1);
            m_ready.notify_one();
        }
    }

    std::span<const std::uint8_t> m_encoded;
    const std::size_t m_blockCount;
    std::unique_ptr<std::uint8_t[]> m_ring;
    std::atomic<std::size_t> m_ready{0};    // blocks deciphered
    std::atomic<std::size_t> m_released{0}; // blocks inflate is done with
    std::atomic<bool> m_stop{false};
    std::size_t m_next = 0; // next block to hand out (inflating thread only)
    std::thread m_thread;   // last: starts once everything above exists
};

// Where inflate writes: the whole result buffer at once, or one small buffer
// over and over when only the verdict is wanted. Both give inflate the same
// room in total, so a stream passes or fails the same way through either.
class WholeBuffer
{
public:
    explicit WholeBuffer(EntryData &out) : m_out(out) {}
    std::span<std::uint8_t> room(std::uint64_t remaining)
    {
        return {m_out.data() + (m_out.size() - remaining), std::size_t(remaining)};
    }

private:
    EntryData &m_out;
};

class ReusedBuffer
{
public:
    explicit ReusedBuffer(std::size_t size) : m_buffer(size) {}
    std::span<std::uint8_t> room(std::uint64_t remaining)
    {
        return {m_buffer.data(), std::size_t(std::min<std::uint64_t>(remaining, m_buffer.size()))};
    }

private:
    std::vector<std::uint8_t> m_buffer;
};

// Inflates the blocks into `size` bytes of room that `sink` hands out; empty
// on success, else the reason.
template <typename Blocks, typename Sink>
std::string inflateBlocks(Blocks &blocks, std::uint32_t size, Sink &sink)
{
    Inflater inflater;
    if (inflater.initResult() != Z_OK)
        return "cannot start the decompressor: " + zlibResultText(inflater.initResult());
    z_stream &zs = inflater.stream();
    std::uint64_t remaining = size; // room not yet handed to zlib
    const auto full = [&] { return remaining == 0 && zs.avail_out == 0; };
    const auto refill = [&] {
        if (zs.avail_out == 0 && remaining > 0) {
            const std::span<std::uint8_t> room = sink.room(remaining);
            zs.next_out = room.data();
            zs.avail_out = static_cast<uInt>(room.size());
            remaining -= room.size();
        }
    };
    const std::string tooLong = "the stream holds more than " + std::to_string(size) + " bytes";
    std::uint8_t none = 0; // zlib wants an output address even for no room
    zs.next_out = &none;
    zs.avail_out = 0;
    refill();

    for (;;) {
        if (zs.avail_in == 0) {
            const std::span<const std::uint8_t> block = blocks.next();
            if (!block.empty()) {
                zs.next_in = const_cast<Bytef *>(block.data());
                zs.avail_in = static_cast<uInt>(block.size());
            } else if (full()) {
                // All input is used and the room is full; zlib may still
                // hold output, and a stream longer than the room must not
                // pass as a complete one.
                std::array<std::uint8_t, 64> probe;
                zs.next_out = probe.data();
                zs.avail_out = static_cast<uInt>(probe.size());
                inflate(&zs, Z_SYNC_FLUSH);
                if (zs.avail_out != probe.size())
                    return tooLong;
                break;
            }
        }
        refill();
        const int rc = inflate(&zs, Z_SYNC_FLUSH);
        if (rc == Z_BUF_ERROR && full())
            return tooLong;
        if (rc != Z_OK && rc != Z_STREAM_END)
            return "cannot decompress: " + zlibResultText(rc);
        if (rc == Z_STREAM_END)
            break;
    }
    return {};
}

template <typename Blocks>
Result<EntryData> inflateBlocks(Blocks &blocks, std::uint32_t size)
{
    using R = Result<EntryData>;
    EntryData out = EntryData::zeroed(size);
    if (out.isNull())
        return R::failure("out of memory for " + std::to_string(size) + " bytes");
    WholeBuffer sink(out);
    if (std::string problem = inflateBlocks(blocks, size, sink); !problem.empty())
        return R::failure(std::move(problem));
    // A stream that ended early leaves zeros; the two bytes after the file
    // are zero from the allocation.
    return out;
}

std::string tooLargeForStored(std::size_t stored, std::uint32_t size)
{
    if (size > stored * kMaxDeflateExpansion + kExpansionSlack)
        return "the decoded size " + std::to_string(size) + " is more than " + std::to_string(stored)
               + " compressed bytes can hold";
    return {};
}

} // namespace

Result<EntryData> decodeStream(std::span<const std::uint8_t> encoded, std::uint32_t size, const ArchiveKey &key)
{
    return decodeStream(encoded, size, key, DecodeThreads::Auto);
}

Result<EntryData> decodeStream(std::span<const std::uint8_t> encoded, std::uint32_t size, const ArchiveKey &key,
                               DecodeThreads threads)
{
    using R = Result<EntryData>;
    if (std::string problem = tooLargeForStored(encoded.size(), size); !problem.empty())
        return R::failure(std::move(problem));
    const bool pipelined =
        threads == DecodeThreads::Two || (threads == DecodeThreads::Auto && encoded.size() >= kPipelineMinStored);
    if (pipelined) {
        PipelinedBlocks blocks(encoded, key);
        return inflateBlocks(blocks, size);
    }
    SerialBlocks blocks(encoded, key);
    return inflateBlocks(blocks, size);
}

std::string checkStream(std::span<const std::uint8_t> encoded, std::uint32_t size, const ArchiveKey &key,
                        std::size_t bufferBytes)
{
    if (std::string problem = tooLargeForStored(encoded.size(), size); !problem.empty())
        return problem;
    SerialBlocks blocks(encoded, key);
    ReusedBuffer sink(std::max<std::size_t>(bufferBytes, 1));
    return inflateBlocks(blocks, size, sink);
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
