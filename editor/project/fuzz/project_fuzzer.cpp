// libFuzzer entry point: any bytes as a project file.
#include "projectcheck.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    lmf::editor::fuzz::checkProjectBytes(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    return 0;
}
