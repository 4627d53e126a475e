#pragma once

// The server benches' archive: files packed into archive resources in memory
// and opened, as a packaged program's would be.
#include "archivewriter.h"
#include "contentarchive.h"
#include "memoryresources.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace lmf::bench {

struct MemoryArchive
{
    archive::MemoryResources resources;
    archive::ContentArchive archive;
};

// The files (entry name, bytes) in order, the first one entry 0; null, with
// the reason on standard error, when packing or opening fails.
inline std::unique_ptr<MemoryArchive> packInMemory(std::uint32_t servingMode,
                                                   const std::vector<std::pair<std::string, std::string>> &files)
{
    archive::ArchiveWriter writer(servingMode);
    std::vector<std::uint8_t> data;
    for (const auto &[name, bytes] : files) {
        auto encoded = writer.addFile({name}, std::span(reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size()));
        if (!encoded) {
            std::fprintf(stderr, "cannot pack %s: %s\n", name.c_str(), encoded.error().c_str());
            return nullptr;
        }
        data.insert(data.end(), encoded->begin(), encoded->end());
    }
    auto made = std::make_unique<MemoryArchive>();
    made->resources.set("BIN", archive::ContentArchive::kDataResource, std::move(data));
    made->resources.set("BIN", archive::ContentArchive::kDirectoryResource, *writer.directoryResource());
    if (!made->archive.open(made->resources)) {
        std::fprintf(stderr, "cannot open the archive: %s\n", made->archive.errorString().c_str());
        return nullptr;
    }
    return made;
}

} // namespace lmf::bench
