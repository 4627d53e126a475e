#pragma once

#include "sha256.h"

#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <vector>

namespace lmf::archive {

// Writes a program followed by its resource block, streaming: the program's
// bytes, then each resource's bytes, then finish() adds the table and the
// trailer with the integrity stamp of everything written before it.
class ResourceBlockWriter
{
public:
    explicit ResourceBlockWriter(std::ostream &out);

    // The program's own bytes; only before the first resource.
    bool writeProgram(std::span<const std::uint8_t> bytes);

    bool beginResource(std::string type, std::uint32_t id);
    bool beginResource(std::string type, std::string name);
    bool write(std::span<const std::uint8_t> bytes);
    bool endResource();

    bool addResource(std::string type, std::uint32_t id, std::span<const std::uint8_t> bytes);

    bool finish();

    const std::string &errorString() const { return m_error; }

private:
    struct Record
    {
        std::string type;
        std::uint32_t id = 0;
        std::string name;
        std::uint64_t offset = 0;
        std::uint64_t size = 0;
    };

    bool begin(Record record);
    bool emit(std::span<const std::uint8_t> bytes);
    bool fail(std::string message);

    std::ostream &m_out;
    Sha256 m_hash;
    std::uint64_t m_position = 0;   // bytes written to the file
    std::uint64_t m_blockStart = 0; // first byte of the block
    bool m_blockStarted = false;
    bool m_inResource = false;
    bool m_finished = false;
    std::vector<Record> m_records;
    std::string m_error;
};

} // namespace lmf::archive
