#pragma once

#include <QIcon>

namespace lmf::archive {
class ResourceSource;
}

namespace lmf::host {

// The program's icon: resource "ICON" 128 of the program file (an .ico or
// any image format Qt reads), or the host's own built-in icon when the
// program carries none or it cannot be read.
QIcon programIcon(const archive::ResourceSource *resources);
QIcon builtInIcon();

} // namespace lmf::host
