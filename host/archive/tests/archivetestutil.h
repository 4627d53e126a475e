/*
 * Builds whole archives in memory for the tests and lets a test change their directory.
 * buildArchive passes files through ArchiveWriter and stores the two results as resources;
 * editDirectory undoes the directory's encoding, hands the plain bytes to the test and encodes
 * them again. entryField finds the bytes to patch inside such an edit. The data resource stays as
 * it was, so a test can make the two disagree.
 */
#pragma once

#include "archivewriter.h"
#include "contentarchive.h"
#include "memoryresources.h"
#include "resourceblockformat.h"
#include "streamcodec.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace lmf::archive::testing {

struct TestFile
{
    std::string name;
    std::string content;
    std::uint64_t creationTime = 0;
    std::uint64_t lastWriteTime = 0;
    std::uint32_t attributes = 0;
};

inline std::vector<std::uint8_t> bytesOf(std::string_view text)
{
    return {text.begin(), text.end()};
}

// Packs files into the two "BIN" resources, as the packer does.
inline MemoryResources buildArchive(const std::vector<TestFile> &files, std::uint32_t servingMode = 1)
{
    ArchiveWriter writer(servingMode);
    // Stored streams lie back to back in the order of `files`, so an entry's offset is the sum of
    // the stored sizes before it.
    std::vector<std::uint8_t> data;
    for (const TestFile &file : files) {
        auto encoded = writer.addFile({file.name, file.creationTime, file.lastWriteTime, file.attributes},
                                      bytesOf(file.content));
        EXPECT_TRUE(encoded.ok()) << encoded.error();
        if (encoded)
            data.insert(data.end(), encoded->begin(), encoded->end());
    }
    auto directory = writer.directoryResource();
    EXPECT_TRUE(directory.ok()) << directory.error();
    MemoryResources resources;
    resources.set("BIN", ContentArchive::kDirectoryResource, directory.ok() ? *directory : std::vector<std::uint8_t>{});
    resources.set("BIN", ContentArchive::kDataResource, std::move(data));
    return resources;
}

// Decodes the directory resource, lets `edit` change the plain directory, and
// encodes it again; the size field follows the edited length.
inline void editDirectory(MemoryResources &resources, const std::function<void(std::vector<std::uint8_t> &)> &edit)
{
    std::vector<std::uint8_t> *resource = resources.get("BIN", ContentArchive::kDirectoryResource);
    // A failed ASSERT returns from this helper alone: the calling test goes on with the resource
    // unchanged.
    ASSERT_NE(resource, nullptr);
    const std::uint32_t size = blockformat::readU32(resource->data());
    auto decoded = decodeStream(std::span(*resource).subspan(4), size, directoryKey());
    ASSERT_TRUE(decoded.ok()) << decoded.error();
    std::vector<std::uint8_t> plain(decoded->data(), decoded->data() + decoded->size());
    edit(plain);
    auto encoded = encodeStream(plain, directoryKey());
    ASSERT_TRUE(encoded.ok());
    std::vector<std::uint8_t> updated(4);
    blockformat::writeU32(updated.data(), std::uint32_t(plain.size()));
    updated.insert(updated.end(), encoded->begin(), encoded->end());
    *resource = std::move(updated);
}

inline std::uint8_t *entryField(std::vector<std::uint8_t> &directory, std::uint32_t index, std::size_t field)
{
    // The index must name an entry the vector still holds, and the pointer is void once the vector
    // is resized.
    return directory.data() + ContentArchive::kHeaderSize + index * ContentArchive::kEntrySize + field;
}

// Bytes that deflate cannot shrink, from a fixed seed.
inline std::string noiseText(std::size_t size, std::uint32_t seed = 1)
{
    std::string text(size, '\0');
    // The added 1 gives seed 0 a non-zero state; xorshift started at zero would yield nothing but
    // zeros.
    std::uint32_t state = seed * 2654435761u + 1;
    for (char &c : text) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        c = char(state >> 24);
    }
    return text;
}

} // namespace lmf::archive::testing
