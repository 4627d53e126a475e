#pragma once

#include "archivekey.h"
#include "entrydata.h"
#include "result.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace lmf::archive {

// Block sizes of the decoder: enciphered input is handed to zlib in 16 KB
// blocks and inflated through a 32 KB window into the final buffer.
inline constexpr std::size_t kInputBlockSize = 16384;
inline constexpr std::size_t kOutputWindowSize = 32768;

// Streams of at least this many stored bytes are deciphered on a second
// thread, in blocks of kPipelineBlockSize with at most kPipelineBlocks in
// flight, while the calling thread inflates: the cipher is byte-serial and
// otherwise costs as much time as inflate. Smaller streams stay on one thread.
inline constexpr std::size_t kPipelineMinStored = 64 * 1024;
inline constexpr std::size_t kPipelineBlockSize = 64 * 1024;
inline constexpr std::size_t kPipelineBlocks = 4;

// Deflate cannot expand a stream by more than 1032 to 1; a directory that
// claims more is damaged, and refusing it keeps a bad size from allocating
// gigabytes. The slack covers block headers of tiny streams.
inline constexpr std::uint64_t kMaxDeflateExpansion = 1032;
inline constexpr std::uint64_t kExpansionSlack = 1024;

// Deciphers and inflates one stream (raw deflate, then the stream cipher) into
// `size` bytes plus two zero bytes. A stream that ends early leaves zeros; one
// that gives more than `size` bytes, or is damaged or cut short, fails.
Result<EntryData> decodeStream(std::span<const std::uint8_t> encoded, std::uint32_t size, const ArchiveKey &key);

// How decodeStream runs the cipher; Auto picks by kPipelineMinStored. The
// bytes produced are the same either way.
enum class DecodeThreads { Auto, One, Two };
Result<EntryData> decodeStream(std::span<const std::uint8_t> encoded, std::uint32_t size, const ArchiveKey &key,
                               DecodeThreads threads);

// The verdict decodeStream gives, reached through a buffer of `bufferBytes`
// used over and over instead of the whole result: empty when the stream
// decodes, else the same reason decodeStream fails with.
std::string checkStream(std::span<const std::uint8_t> encoded, std::uint32_t size, const ArchiveKey &key,
                        std::size_t bufferBytes);

// The packer's side: raw deflate at the best level, then the stream cipher.
Result<std::vector<std::uint8_t>> encodeStream(std::span<const std::uint8_t> plain, const ArchiveKey &key);

// The message for a zlib return code.
std::string zlibResultText(int code);

} // namespace lmf::archive
