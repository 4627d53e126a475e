// libFuzzer target for the scanner and the parser: any bytes, read as UTF-8
// source, must end in a chunk or a CompileError, never a crash or a hang.
#include "parser.h"
#include "scanner.h"

#include <cstddef>
#include <cstdint>

using namespace lmf::vbscript;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString source = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        Scanner scanner(source);
        for (int i = 0; i < 1 << 20; ++i)
            if (scanner.next().kind == Tok::End)
                break;
    } catch (const CompileError &) {
    }
    try {
        Parser parser(source);
        (void)parser.parseProgram();
    } catch (const CompileError &) {
    }
    try {
        Parser parser(source);
        (void)parser.parseExpressionChunk();
    } catch (const CompileError &) {
    }
    return 0;
}
