/*
 * Hands each libFuzzer input to exerciseArchive and returns 0, the value for an input that was
 * run.
 */
#include "fuzzarchive.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    lmf::archive::fuzz::exerciseArchive(data, size);
    return 0;
}
