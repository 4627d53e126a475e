// archive_fuzz_seeds FOLDER: writes valid inputs of every fuzz mode into FOLDER.
#include "archivewriter.h"
#include "contentarchive.h"
#include "fuzzarchive.h"
#include "resourceblockformat.h"
#include "resourceblockwriter.h"
#include "streamcodec.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

using namespace lmf::archive;

namespace {

void save(const std::string &folder, const std::string &name, const std::vector<std::uint8_t> &bytes)
{
    std::ofstream out(folder + "/" + name, std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<std::uint8_t> bytesOf(const std::string &s)
{
    return {s.begin(), s.end()};
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: archive_fuzz_seeds FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    // The names mix both slashes and letter case, and one ends in ".vbs", so the seeds touch the
    // folding in find() and isVbScriptName().
    const std::vector<std::pair<std::string, std::string>> files = {
        {"default.htm", "<html><body>start</body></html>"},
        {"images\\logo.gif", "GIF89a............"},
        {"scripts/Main.vbs", "Function F()\r\nF = 1\r\nEnd Function\r\n"},
    };
    ArchiveWriter writer(1);
    // data collects the encoded files for modes 0, 1 and 3; plainData collects the same files
    // unencoded for mode 2, which encodes its pieces itself.
    std::vector<std::uint8_t> data, plainData;
    for (const auto &[name, content] : files) {
        auto encoded = writer.addFile({name, 1, 2, 0x20}, bytesOf(content));
        // Appended in the order of the addFile calls, on which the offsets in the directory
        // depend.
        data.insert(data.end(), encoded->begin(), encoded->end());
        plainData.insert(plainData.end(), content.begin(), content.end());
    }
    const std::vector<std::uint8_t> directory = *writer.directoryResource();
    // Decoded back because modes 1 and 2 take the plain directory and encode it themselves. The 4
    // bytes skipped are its decoded size.
    const auto plainDirectory = decodeStream(std::span(directory).subspan(4), blockformat::readU32(directory.data()),
                                             directoryKey());
    const std::vector<std::uint8_t> plain(plainDirectory->data(), plainDirectory->data() + plainDirectory->size());

    // makeInput frames all three alike; only mode 0 is given the directory already encoded, with
    // its size in front.
    save(folder, "seed-raw.bin", fuzz::makeInput(0, directory, data));
    save(folder, "seed-plain-directory.bin", fuzz::makeInput(1, plain, data));
    save(folder, "seed-plain-data.bin", fuzz::makeInput(2, plain, plainData));

    std::ostringstream program;
    ResourceBlockWriter block(program);
    // The literal is split so that the E is not read as another hex digit of the escape.
    block.writeProgram(bytesOf("\x7f" "ELF"));
    // 131 and 129 are the ids open() looks up by default, and ICON 128 answers the "#128" lookup
    // in exerciseArchive.
    block.addResource("BIN", 131, directory);
    block.addResource("BIN", 129, data);
    block.addResource("ICON", 128, bytesOf("icon"));
    block.finish();
    // Mode 3 has no length field: the whole program file follows the mode byte.
    std::vector<std::uint8_t> file{3};
    const std::string text = program.str();
    file.insert(file.end(), text.begin(), text.end());
    save(folder, "seed-program.bin", file);
    return 0;
}
