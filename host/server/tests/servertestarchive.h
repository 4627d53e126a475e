/*
 * Packs named contents into archive resources held in memory and opens them, so tests need no
 * packaged file on disk. make() encodes each file, joins the results and returns null if encoding
 * or opening fails.
 */
#pragma once

#include "archivewriter.h"
#include "contentarchive.h"
#include "memoryresources.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

// A packaged test program built at test time: its archive resources in
// memory, opened.
struct TestArchive
{
    lmf::archive::MemoryResources resources;
    lmf::archive::ContentArchive archive;
    std::vector<std::pair<std::string, std::string>> files;

    static std::unique_ptr<TestArchive> make(std::uint32_t servingMode,
                                             std::vector<std::pair<std::string, std::string>> files)
    {
        auto made = std::make_unique<TestArchive>();
        lmf::archive::ArchiveWriter writer(servingMode);
        std::vector<std::uint8_t> data;
        for (const auto &[name, content] : files) {
            auto encoded = writer.addFile({name}, std::vector<std::uint8_t>(content.begin(), content.end()));
            if (!encoded)
                return nullptr;
            // Encoded files lie back to back in the order they were added to the writer.
            data.insert(data.end(), encoded->begin(), encoded->end());
        }
        // Both resources must be set before open() reads them.
        made->resources.set("BIN", lmf::archive::ContentArchive::kDataResource, std::move(data));
        made->resources.set("BIN", lmf::archive::ContentArchive::kDirectoryResource, *writer.directoryResource());
        made->files = std::move(files);
        if (!made->archive.open(made->resources))
            return nullptr;
        return made;
    }
};
