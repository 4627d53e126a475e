#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace lmf::pack {

// Limits; docs/limits.md names them. A program or resource file is read
// whole, so it must fit in memory: a larger one is refused before reading.
inline constexpr std::uint64_t kMaxFileBytes = 8ull << 30;
// An archive entry and a resource record their sizes in 32 bits.
inline constexpr std::uint64_t kMaxEntryBytes = 0xffffffffull;
// `verify` decodes an entry through a buffer of this size, never the whole
// entry at once.
inline constexpr std::size_t kVerifyBufferBytes = 64 * 1024;

// Folders this large show progress while they are packed.
inline constexpr std::uint64_t kProgressMinBytes = 16ull << 20;
inline constexpr std::size_t kProgressMinFiles = 500;

struct PackOptions
{
    std::string sourceFolder;
    std::string startPage;
    std::string hostProgram;
    std::string outputProgram;
    std::uint32_t servingMode = 1;
    bool quiet = false;
    bool progressOnOneLine = false; // a terminal: rewrite one line instead of printing steps
};

// The commands of corvalin_pack; each returns the process exit code and
// writes its messages to `err`.
int packCommand(const PackOptions &options, std::ostream &out, std::ostream &err);
int listCommand(const std::string &program, std::ostream &out, std::ostream &err);
int catCommand(const std::string &program, const std::string &name, std::ostream &out, std::ostream &err);
int extractCommand(const std::string &program, const std::string &folder, bool overwrite, std::ostream &out,
                   std::ostream &err);
int verifyCommand(const std::string &program, std::ostream &out, std::ostream &err);
// Adds a resource to a program's block, replacing one of the same type and
// name; NAME "128" or "#128" is an integer name. Writes OUTPUT, or PROGRAM
// itself when OUTPUT is empty.
int addResourceCommand(const std::string &program, const std::string &type, const std::string &name,
                       const std::string &file, const std::string &output, std::ostream &out, std::ostream &err);
int resourcesCommand(const std::string &program, std::ostream &out, std::ostream &err);

// Parses the command line (without the program name) and runs the command.
int runPacker(const std::vector<std::string> &args, std::ostream &out, std::ostream &err, bool errIsTerminal);

// The path, below `folder`, for an entry name; empty when the name could
// leave the folder (an absolute name, a drive, a ".." step).
std::string extractionPath(const std::string &folder, const std::string &entryName);

} // namespace lmf::pack
