#include "packer.h"

#include <unistd.h>

#include <iostream>
#include <new>

int main(int argc, char **argv)
{
    std::ios::sync_with_stdio(false);
    const std::vector<std::string> args(argv + 1, argv + argc);
    try {
        return lmf::pack::runPacker(args, std::cout, std::cerr, ::isatty(STDERR_FILENO) == 1);
    } catch (const std::bad_alloc &) {
        // Unwinding removed any partial output on the way here.
        std::cerr << "corvalin_pack: out of memory\n";
        return 1;
    }
}
