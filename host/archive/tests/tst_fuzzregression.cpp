#include "fuzzarchive.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

// Every input kept under data/ (fuzzer seeds and any crash the fuzzer found)
// runs through the fuzz target's code again; sanitizer builds check memory.
TEST(ArchiveFuzzRegression, KeptInputsRunCleanly)
{
    const std::filesystem::path folder = std::filesystem::path(LMF_TEST_DATA_DIR) / "data";
    int inputs = 0;
    for (const auto &item : std::filesystem::directory_iterator(folder)) {
        if (item.path().extension() != ".bin")
            continue;
        SCOPED_TRACE(item.path().filename().string());
        std::ifstream in(item.path(), std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        lmf::archive::fuzz::exerciseArchive(bytes.data(), bytes.size());
        ++inputs;
    }
    EXPECT_GE(inputs, 4);
}
