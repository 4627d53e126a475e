#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lmf::archive::fuzz {

// Runs open, entry, read and find on one input; never fails, only crashes
// or sanitizer reports count. The first byte picks how the rest is read:
//   0: [u16 directory length][directory resource][data resource], raw;
//   1: as 0, but the directory part is the plain directory, encoded here;
//   2: as 1, and the data part is cut into plain files, encoded here, with
//      the entries' offsets pointed at them (sizes and names stay fuzzed);
//   3: a whole program file with a resource block.
void exerciseArchive(const std::uint8_t *data, std::size_t size);

// Builds an input of mode 1 or 2 from a plain directory and data: seeds.
std::vector<std::uint8_t> makeInput(std::uint8_t mode, const std::vector<std::uint8_t> &directory,
                                    const std::vector<std::uint8_t> &dataPart);

} // namespace lmf::archive::fuzz
