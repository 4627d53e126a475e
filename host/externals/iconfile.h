#pragma once

#include <QImage>

#include <cstdint>
#include <span>

namespace lmf::externals {

// The image of an icon file (".ico") that the tray shows: the first image in
// the file's directory whose width byte is 16, else the first whose width
// byte is 32; -1 when the file holds neither or is not an icon file.
int pickTrayIconEntry(std::span<const std::uint8_t> iconFile);

// That entry decoded (its bitmap or PNG bytes); a null image when the entry
// is damaged or out of range.
QImage decodeIconEntry(std::span<const std::uint8_t> iconFile, int entry);

} // namespace lmf::externals
