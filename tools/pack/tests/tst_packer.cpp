/*
 * Runs the packer's commands on files in a fresh temporary folder and checks exit codes, messages
 * and what is left on disk. A typical test writes a source folder, packs it onto a copy of
 * /bin/true, and reads the result back through ResourceBlock and ContentArchive or through further
 * commands. Commands mostly run inside the test process with string streams; the real executable
 * is started where its exit status, its raw output or a possible hang matters. Other tests write
 * the resource block by hand, so that entry names, offsets and sizes of their own choosing reach
 * extract, cat and verify.
 */
#include "archivewriter.h"
#include "contentarchive.h"
#include "filemeta.h"
#include "packer.h"
#include "resourceblock.h"
#include "resourceblockformat.h"
#include "resourceblockwriter.h"
#include "archivekey.h"
#include "streamcodec.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace fs = std::filesystem;
using namespace lmf::pack;
using lmf::archive::ContentArchive;
using lmf::archive::ResourceBlock;

namespace {

// A file that cannot be opened reads as an empty string, so a check for expected text fails
// instead of throwing.
std::string readText(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Missing parent folders are created and old content is cut off first. The stream closes on
// return, so a command run next sees the whole text.
void writeText(const fs::path &path, const std::string &text)
{
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// The code starts at -1, which is none of the exit codes 0, 1 and 2 that the tests expect, so an
// unset result cannot pass for a finished run.
struct Outcome
{
    int code = -1;
    std::string out;
    std::string err;
};

// Runs the command line without a new process. The last argument says that `err` is no terminal,
// so the output is that of a redirected run.
Outcome runInProcess(const std::vector<std::string> &args)
{
    std::ostringstream out, err;
    Outcome run;
    run.code = runPacker(args, out, err, false);
    run.out = out.str();
    run.err = err.str();
    return run;
}

// Makes one shell word of any argument. The shell expands nothing between single quotes, so the
// quote itself is the one character that needs care: it closes the word, adds an escaped quote and
// reopens it. For example, it's becomes 'it'\''s'.
std::string quoted(const std::string &arg)
{
    std::string q = "'";
    for (const char c : arg)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Gives a test its own folder and its own host program. Files a test makes belong below m_dir,
// because TearDown removes that tree and nothing else.
class PackerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X characters in place, so the pattern has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/lmf_packer_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
        // /bin/true exits with 0, which lets a test run a packed host to see that it still works.
        // It is copied because some tests change the host in place.
        fs::copy_file("/bin/true", m_dir / "host");
        m_host = (m_dir / "host").string();
    }
    void TearDown() override
    {
        // Read-only files and folders must not stop the clean-up.
        std::error_code ec;
        // The loop body handles a folder before increment steps into it, so a folder lacking read
        // or search permission is opened up in time. Errors go to `ec`, so the clean-up cannot
        // throw.
        for (auto it = fs::recursive_directory_iterator(m_dir, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(m_dir, ec);
    }

    // The corvalin_pack program itself, for exit codes and binary standard output.
    Outcome runProgram(const std::vector<std::string> &args)
    {
        // The arguments pass through a shell, hence the quoting of each one. The output goes to
        // two files that the next call overwrites, so their text is copied into the result before
        // returning.
        std::string command = quoted(CORVALIN_PACK_PATH);
        for (const std::string &arg : args)
            command += " " + quoted(arg);
        const fs::path out = m_dir / "stdout", err = m_dir / "stderr";
        command += " >" + quoted(out.string()) + " 2>" + quoted(err.string());
        const int status = std::system(command.c_str());
        Outcome run;
        // std::system returns a wait status, not an exit code: exit code 1 has to be unpacked with
        // WEXITSTATUS. Anything other than a normal exit becomes -1.
        run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.out = readText(out);
        run.err = readText(err);
        return run;
    }

    // Root of the test's files; SetUp fills it and m_host, which is the path of the host copy as a
    // string for command lines.
    fs::path m_dir;
    std::string m_host;
};

} // namespace

// The demo application goes through pack, list, cat and extract; bytes, file
// times and the read-only attribute survive.
TEST_F(PackerTest, DemoApplicationRoundTrip)
{
    // The test adds a file and changes permissions and times, so it works on a copy and leaves the
    // demo application as it was.
    const fs::path source = m_dir / "demo";
    fs::copy(LMF_DEMO_APP_DIR, source, fs::copy_options::recursive);
    writeText(source / "docs" / ".notes.txt", "hidden notes");
    const fs::path readOnly = source / "scripts" / "tools.vbs";
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // The two values are access and modification time. 123456789 ns is deliberately not a multiple
    // of 100, so that the loss of the last two digits shows after extraction.
    const timespec stamp[2] = {{1600000000, 123456789}, {1600000000, 123456789}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (source / "index.htm").c_str(), stamp, 0), 0);

    const std::string program = (m_dir / "demo_app").string();
    const Outcome pack = runProgram({"pack", source.string(), "--start", "index.htm", "--mode", "2", "--host", m_host, "-o",
                                 program});
    ASSERT_EQ(pack.code, 0) << pack.err;
    EXPECT_EQ(std::system(quoted(program).c_str()), 0) << "the packed host still runs";

    ResourceBlock block;
    ASSERT_TRUE(block.open(program)) << block.errorString();
    EXPECT_TRUE(block.verifyStamp());
    // The program size counts the host's own bytes, without the block that packing appends behind
    // them.
    EXPECT_EQ(block.programSize(), fs::file_size("/bin/true"));
    ContentArchive archive;
    ASSERT_TRUE(archive.open(block)) << archive.errorString();
    EXPECT_EQ(archive.servingMode(), 2u);
    // The start page has to be entry 0, wherever the walk through the folder comes across it.
    EXPECT_EQ(archive.entry(0)->name, "index.htm");

    std::size_t files = 0;
    for (const auto &item : fs::recursive_directory_iterator(source)) {
        if (!item.is_regular_file())
            continue;
        ++files;
        std::string name = item.path().lexically_relative(source).string();
        // The names in the archive use backslashes, while paths relative to the source folder have
        // slashes here: docs/.notes.txt has to be looked up as docs\.notes.txt.
        std::replace(name.begin(), name.end(), '/', '\\');
        const int index = archive.find(name);
        ASSERT_GE(index, 0) << name;
        const auto entry = archive.entry(std::uint32_t(index));
        struct stat info{};
        ASSERT_EQ(::stat(item.path().c_str(), &info), 0);
        EXPECT_EQ(entry->lastWriteTime, fileTimeFromUnix(info.st_mtim)) << name;
        // struct stat has no creation time to compare with on Linux, so the check asks just that
        // some time was stored.
        EXPECT_NE(entry->creationTime, 0u) << name;
        EXPECT_EQ(archive.read(std::uint32_t(index))->view(), readText(item.path())) << name;
    }
    // Every file on disk was found above; an equal count therefore also rules out extra entries.
    EXPECT_EQ(archive.entryCount(), files);
    // The attributes come from different sources: read-only from the missing owner write bit,
    // hidden from the leading dot in the name.
    EXPECT_EQ(archive.entry(archive.find("scripts\\tools.vbs"))->attributes, kAttributeArchive | kAttributeReadOnly);
    EXPECT_EQ(archive.entry(archive.find("docs\\.notes.txt"))->attributes, kAttributeArchive | kAttributeHidden);
    EXPECT_EQ(archive.entry(archive.find("pages\\about.htm"))->attributes, kAttributeArchive);

    const Outcome list = runInProcess({"list", program});
    ASSERT_EQ(list.code, 0) << list.err;
    EXPECT_NE(list.out.find("Serving mode: 2"), std::string::npos);
    EXPECT_NE(list.out.find("R---A  "), std::string::npos);
    // 1600000000 seconds after the epoch is 12:26:40 on 2020-09-13 in UTC, so the listing must not
    // shift times to the local zone.
    EXPECT_NE(list.out.find("2020-09-13 12:26:40  index.htm"), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("images\\photo_2.png"), std::string::npos);

    // cat finds names the way the host does and writes the exact bytes.
    const Outcome cat = runProgram({"cat", program, "IMAGES/LOGO.PNG"});
    ASSERT_EQ(cat.code, 0) << cat.err;
    EXPECT_EQ(cat.out, readText(source / "images" / "logo.png"));

    const fs::path target = m_dir / "out";
    const Outcome extract = runProgram({"extract", program, target.string()});
    ASSERT_EQ(extract.code, 0) << extract.err;
    for (const auto &item : fs::recursive_directory_iterator(source)) {
        if (!item.is_regular_file())
            continue;
        const fs::path copy = target / item.path().lexically_relative(source);
        ASSERT_TRUE(fs::exists(copy)) << copy;
        EXPECT_EQ(readText(copy), readText(item.path())) << copy;
        struct stat original{}, extracted{};
        ASSERT_EQ(::stat(item.path().c_str(), &original), 0);
        ASSERT_EQ(::stat(copy.c_str(), &extracted), 0);
        EXPECT_EQ(extracted.st_mtim.tv_sec, original.st_mtim.tv_sec) << copy;
        // Stored times have 100 ns steps, so the original is rounded down in the same way:
        // 123456789 / 100 * 100 is 123456700.
        EXPECT_EQ(extracted.st_mtim.tv_nsec, original.st_mtim.tv_nsec / 100 * 100) << copy;
        // 0222 masks the three write bits. The comparison works both ways: tools.vbs must have
        // none of them, and any other file must keep at least one.
        EXPECT_EQ((extracted.st_mode & 0222) == 0, item.path() == readOnly) << copy;
    }
    struct stat index{};
    ASSERT_EQ(::stat((target / "index.htm").c_str(), &index), 0);
    EXPECT_EQ(index.st_mtim.tv_sec, 1600000000);
    EXPECT_EQ(index.st_mtim.tv_nsec, 123456700);

    // A second extract does not overwrite what is there unless asked to.
    writeText(target / "pages" / "about.htm", "edited by the user");
    // Files that already exist make the command end with 1, and the edited page must still have
    // its text afterwards.
    EXPECT_EQ(runInProcess({"extract", program, target.string()}).code, 1);
    EXPECT_EQ(readText(target / "pages" / "about.htm"), "edited by the user");
    // Exit code 0 needs every file replaced, including scripts/tools.vbs, which the first extract
    // left without write permission.
    EXPECT_EQ(runInProcess({"extract", program, target.string(), "--overwrite"}).code, 0);
    EXPECT_EQ(readText(target / "pages" / "about.htm"), readText(source / "pages" / "about.htm"));
}

// Sends failing command lines through the packer and checks the code and part of the message. Code
// 2 stands for a command line that cannot be used, code 1 for a command that was understood but
// failed.
TEST_F(PackerTest, ErrorsGiveMessagesAndExitCodes)
{
    const fs::path source = m_dir / "src";
    writeText(source / "start.htm", "<p>start</p>");
    writeText(source / "img" / "a.png", std::string(3000, 'a'));
    const std::string program = (m_dir / "packed").string();
    // The start page is given in capitals while the file is start.htm, so pack must match it
    // without regard to letter case.
    ASSERT_EQ(runInProcess({"pack", source.string(), "--start", "START.HTM", "--host", m_host, "-o", program}).code, 0);

    const auto bytes = readText(program);
    // Flips four bits of one byte in a copy. XOR with a non-zero value changes the byte whatever
    // it was, so the damage is real at any position, and the intact program stays available for
    // the last checks.
    auto damagedCopy = [&](const std::string &name, std::size_t at) {
        std::string copy = bytes;
        copy[at] = char(copy[at] ^ 0x55);
        writeText(m_dir / name, copy);
        return (m_dir / name).string();
    };
    ResourceBlock block;
    ASSERT_TRUE(block.open(program));
    const auto directory = block.resource("BIN", 131);
    // The resource is a view into the block's own file bytes, so subtracting the two pointers
    // gives its offset in the file. `block` has to stay open for this.
    const std::size_t directoryAt = std::size_t(directory->data() - block.fileBytes().data());
    // The trailer is the last kTrailerSize bytes of the file, so this position is byte 9 of the
    // trailer.
    const std::string damagedBlock =
        damagedCopy("damaged-block", bytes.size() - lmf::archive::blockformat::kTrailerSize + 9);
    // Half of its size past the start puts the changed byte in the middle of the encoded
    // directory, while the block around it stays readable enough to be opened.
    const std::string damagedArchive = damagedCopy("damaged-archive", directoryAt + directory->size() / 2);
    // Byte 100 belongs to the host program and not to the block. The archive itself is untouched,
    // so it is the stamp over the program that gives the change away.
    const std::string changedProgram = damagedCopy("changed-program", 100);

    // Rows that must not leave an output name program + "2", which lets one pair of checks after
    // the loop cover them. The row with img shows that entries are files: img\a.png exists, yet
    // its folder is no entry.
    const struct
    {
        const char *label;
        std::vector<std::string> args;
        int code;
        const char *message;
    } rows[] = {
        {"missing folder", {"pack", (m_dir / "nowhere").string(), "--start", "a.htm", "--host", m_host, "-o", program + "2"}, 1, "does not exist"},
        {"start page not in the folder", {"pack", source.string(), "--start", "index.htm", "--host", m_host, "-o", program + "2"}, 1, "start page index.htm is not in"},
        {"missing host", {"pack", source.string(), "--start", "start.htm", "--host", (m_dir / "nohost").string(), "-o", program + "2"}, 1, "cannot read the host program"},
        {"bad mode", {"pack", source.string(), "--start", "start.htm", "--mode", "3", "--host", m_host, "-o", program + "2"}, 2, "--mode takes 0, 1 or 2"},
        {"no output", {"pack", source.string(), "--start", "start.htm", "--host", m_host}, 2, "needs --start, --host and -o"},
        {"name not in the archive", {"cat", program, "img/b.png"}, 1, "no entry named img/b.png"},
        {"folder name only", {"cat", program, "img"}, 1, "no entry named img"},
        {"program without a block", {"list", m_host}, 1, "holds no packaged application"},
        {"missing program", {"list", (m_dir / "nothing").string()}, 1, "cannot open"},
        {"damaged block", {"list", damagedBlock}, 1, "the program file is damaged"},
        {"damaged archive", {"cat", damagedArchive, "start.htm"}, 1, "is damaged"},
        {"changed program", {"verify", changedProgram}, 1, "has changed since it was packed"},
        {"unknown command", {"unpack", program}, 2, "unknown command"},
    };
    for (const auto &row : rows) {
        const Outcome run = runInProcess(row.args);
        EXPECT_EQ(run.code, row.code) << row.label << ": " << run.err;
        EXPECT_NE(run.err.find(row.message), std::string::npos) << row.label << ": " << run.err;
    }
    // A failed pack must leave neither the output nor a half-written file beside it.
    EXPECT_FALSE(fs::exists(program + "2"));
    EXPECT_FALSE(fs::exists(program + "2.partial"));

    EXPECT_EQ(runInProcess({"verify", program}).code, 0);
    // The program's exit code carries the failure.
    EXPECT_EQ(runProgram({"cat", program, "missing.htm"}).code, 1);
    // Without a program name the command line is unusable, and the process must pass on the 2 that
    // distinguishes this from a failed lookup.
    EXPECT_EQ(runProgram({"list"}).code, 2);
}

// Packing onto a packed program replaces its archive and keeps the host's
// other resources (its icon), leaving a single block.
TEST_F(PackerTest, RepackingKeepsHostResourcesAndReplacesTheArchive)
{
    {
        // The braces end the stream's life before the file is used as a host, so the last buffered
        // bytes are on disk by then.
        const std::string program = readText(m_host);
        std::ofstream out(m_dir / "host-with-icon", std::ios::binary);
        lmf::archive::ResourceBlockWriter writer(out);
        // The program's bytes go in before the resources, as the block lies behind them in the
        // file.
        writer.writeProgram({reinterpret_cast<const std::uint8_t *>(program.data()), program.size()});
        const std::string icon = "icon resource";
        writer.addResource("ICON", 128, {reinterpret_cast<const std::uint8_t *>(icon.data()), icon.size()});
        ASSERT_TRUE(writer.finish());
    }
    writeText(m_dir / "first" / "one.htm", "first");
    writeText(m_dir / "second" / "two.htm", "second");
    const std::string first = (m_dir / "first.bin").string(), second = (m_dir / "second.bin").string();
    ASSERT_EQ(runInProcess({"pack", (m_dir / "first").string(), "--start", "one.htm", "--host",
                            (m_dir / "host-with-icon").string(), "-o", first}).code, 0);
    // The host is now the output of the first pack, so it already carries an archive next to the
    // icon.
    ASSERT_EQ(runInProcess({"pack", (m_dir / "second").string(), "--start", "two.htm", "--host", first, "-o", second})
                  .code, 0);

    ResourceBlock block;
    ASSERT_TRUE(block.open(second));
    // The size must be that of the bare host. If the old block were taken as part of the program,
    // this number would grow with each repacking.
    EXPECT_EQ(block.programSize(), fs::file_size(m_host));
    // Three resources are the icon plus the archive's data and directory. An old archive kept
    // beside the new one would raise the count.
    EXPECT_EQ(block.resources().size(), 3u);
    const auto icon = block.resource("ICON", 128);
    ASSERT_TRUE(icon);
    EXPECT_EQ(std::string(icon->begin(), icon->end()), "icon resource");
    ContentArchive archive;
    ASSERT_TRUE(archive.open(block));
    EXPECT_EQ(archive.entryCount(), 1u);
    EXPECT_EQ(archive.entry(0)->name, "two.htm");
}

// Mixes names that lead out of the target folder with harmless ones and checks that just the
// harmless ones are written.
TEST_F(PackerTest, ExtractKeepsEveryFileInsideTheFolder)
{
    // The archive is built with the writer itself, which has to accept these names as they are.
    // Refusing them is thus left to extract, the command under test.
    lmf::archive::ArchiveWriter writer(1);
    std::vector<std::uint8_t> data;
    for (const char *name : {"ok.txt", "..\\evil.txt", "sub\\..\\..\\evil2.txt", "/abs.txt", "C:\\drive.txt",
                             "sub//deep\\fine.txt"}) {
        const std::string content = std::string("content of ") + name;
        // The two zeros stand where the file times go. The writer returns the encoded bytes and
        // never sees `data`, so they must be appended in the order of the calls, without gaps, for
        // the directory's offsets to fit.
        auto encoded = writer.addFile({name, 0, 0, kAttributeArchive},
                                      {reinterpret_cast<const std::uint8_t *>(content.data()), content.size()});
        ASSERT_TRUE(encoded.ok());
        data.insert(data.end(), encoded->begin(), encoded->end());
    }
    const std::string program = (m_dir / "hostile").string();
    {
        std::ofstream out(program, std::ios::binary);
        lmf::archive::ResourceBlockWriter block(out);
        block.addResource("BIN", 129, data);
        // The directory is taken after the last addFile, since it has to describe all six entries.
        block.addResource("BIN", 131, *writer.directoryResource());
        ASSERT_TRUE(block.finish());
    }
    // The target lies one folder below `a`, so a single ".." step would end in `a`, still inside
    // the test's own folder where the checks can find it.
    const fs::path target = m_dir / "a" / "b";
    const Outcome run = runInProcess({"extract", program, target.string()});
    // The code is 1 although files were written: a refused name counts as a failure but does not
    // stop the run. sub//deep\fine.txt comes last, after the refused names, and is still
    // extracted.
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.err.find("leads outside the folder"), std::string::npos) << run.err;
    EXPECT_TRUE(fs::exists(target / "ok.txt"));
    EXPECT_TRUE(fs::exists(target / "sub" / "deep" / "fine.txt"));
    EXPECT_FALSE(fs::exists(m_dir / "a" / "evil.txt"));
    EXPECT_FALSE(fs::exists(m_dir / "evil2.txt"));
    EXPECT_FALSE(fs::exists("/abs.txt"));
    // Counting from `a`, the parent of the target, also catches a file that ended up beside the
    // target or under an unforeseen name. The two expected are ok.txt and sub/deep/fine.txt.
    std::size_t written = 0;
    for (const auto &item : fs::recursive_directory_iterator(m_dir / "a"))
        written += item.is_regular_file();
    EXPECT_EQ(written, 2u);
}

// Checks when pack reports progress: on a folder with many files, not with --quiet, and not on a
// small folder.
TEST_F(PackerTest, LargeFoldersShowProgress)
{
    const fs::path source = m_dir / "many";
    // The files hold one byte each, so it is their number and not their total size that reaches a
    // limit. They are spread over folders of 100, f0 to f4, and index.htm brings the count from
    // 500 to 501.
    for (std::size_t i = 0; i < kProgressMinFiles; ++i)
        writeText(source / ("f" + std::to_string(i / 100)) / ("file" + std::to_string(i) + ".txt"), "x");
    writeText(source / "index.htm", "start");
    const std::string program = (m_dir / "many.bin").string();
    const Outcome loud = runInProcess({"pack", source.string(), "--start", "index.htm", "--host", m_host, "-o", program});
    ASSERT_EQ(loud.code, 0) << loud.err;
    // The first check wants a step in the middle of the work, the second the closing one, so a
    // report that jumps straight to the end would fail.
    EXPECT_NE(loud.err.find(" of 501 files, 50%"), std::string::npos) << loud.err;
    EXPECT_NE(loud.err.find("packed 501 of 501 files, 100%"), std::string::npos) << loud.err;

    const Outcome quiet =
        runInProcess({"pack", source.string(), "--start", "index.htm", "--host", m_host, "-o", program, "--quiet"});
    ASSERT_EQ(quiet.code, 0);
    // Quiet means no text at all on the error stream, not just no percentages.
    EXPECT_EQ(quiet.err, "");

    // The demo application has to stay below both progress limits for this check to hold; no
    // percent sign may appear.
    const Outcome small = runInProcess({"pack", (LMF_DEMO_APP_DIR), "--start", "index.htm", "--host", m_host, "-o", program});
    EXPECT_EQ(small.err.find("%"), std::string::npos) << small.err;
}

TEST(ExtractionPath, StaysBelowTheFolder)
{
    // An empty path means that the name is refused. Slash and backslash both separate steps, and a
    // doubled separator counts as one, so a\\b gives a/b. A "." step is refused like "..", even in
    // the middle, whereas "..." is an ordinary name and is kept.
    const struct
    {
        const char *name;
        const char *path;
    } rows[] = {
        {"a.htm", "/out/a.htm"},          {"images\\logo.gif", "/out/images/logo.gif"},
        {"x/y\\z.txt", "/out/x/y/z.txt"}, {"a\\\\b", "/out/a/b"},
        {"..\\a", ""},                    {"a\\..\\..\\b", ""},
        {"\\a", ""},                      {"/a", ""},
        {"C:\\a", ""},                    {".", ""},
        {"", ""},                         {"a\\.\\b", ""},
        {"...\\a", "/out/.../a"},
    };
    for (const auto &row : rows)
        EXPECT_EQ(extractionPath("/out", row.name), row.path) << row.name;
}

// The host's own resources (its icon, its type library) go into its block
// with "add"; packing an application keeps them.
TEST_F(PackerTest, AddPutsHostResourcesIntoTheBlock)
{
    writeText(m_dir / "icon.ico", "icon v1");
    writeText(m_dir / "icon2.ico", "icon v2");
    writeText(m_dir / "types.tlb", "type library");
    const std::string host = m_host;
    // Without -o the command rewrites the host itself, so the calls build on each other and their
    // order matters.
    ASSERT_EQ(runInProcess({"add", host, "ICON", "128", (m_dir / "icon.ico").string()}).code, 0);
    ASSERT_EQ(runInProcess({"add", host, "TYPELIB", "KZALib", (m_dir / "types.tlb").string()}).code, 0);
    // Same type and name, in other letter case: replaced, not added.
    const Outcome replaced = runInProcess({"add", host, "icon", "#128", (m_dir / "icon2.ico").string()});
    ASSERT_EQ(replaced.code, 0) << replaced.err;
    // Running it also shows that the file kept its execute permission through three rewrites.
    EXPECT_EQ(std::system(quoted(host).c_str()), 0) << "the host still runs";

    const Outcome listing = runInProcess({"resources", host});
    ASSERT_EQ(listing.code, 0) << listing.err;
    // Three calls leave two resources, because the third replaced the icon of the first.
    EXPECT_NE(listing.out.find("Resources: 2"), std::string::npos) << listing.out;
    // The stamp has to fit the program after the rewrites, or a later verify would call the host
    // changed.
    EXPECT_NE(listing.out.find("Stamp: matches"), std::string::npos) << listing.out;

    writeText(m_dir / "app" / "index.htm", "app");
    const std::string packed = (m_dir / "packed").string();
    ASSERT_EQ(runInProcess({"pack", (m_dir / "app").string(), "--start", "index.htm", "--host", host, "-o", packed})
                  .code, 0);
    ResourceBlock block;
    ASSERT_TRUE(block.open(packed));
    const auto icon = block.resource("ICON", 128);
    // The name was added as KZALib and is looked up in lower case, so letter case must not matter
    // here either.
    const auto types = block.resource("TYPELIB", "kzalib");
    // Both must be present before they are dereferenced below, which is why this check ends the
    // test when it fails.
    ASSERT_TRUE(icon && types);
    EXPECT_EQ(std::string(icon->begin(), icon->end()), "icon v2");
    EXPECT_EQ(std::string(types->begin(), types->end()), "type library");

    // A resource file that is not there and a program without a block are both plain failures with
    // code 1.
    EXPECT_EQ(runInProcess({"add", host, "ICON", "1", (m_dir / "missing.ico").string()}).code, 1);
    EXPECT_EQ(runInProcess({"resources", "/bin/true"}).code, 1);
}

namespace {

// Stores the value with its lowest byte first: 0x01020304 becomes 04 03 02 01. The four bytes from
// `at` on must already exist, as the vector is not grown.
void putU32(std::vector<std::uint8_t> &bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = std::uint8_t(value >> (8 * i));
}

// A program whose archive directory is written by hand: every entry is
// `encoded` at `offsets[i]` claiming `sizes[i]` decoded bytes.
void writeCraftedProgram(const std::string &program, const std::vector<std::uint8_t> &data,
                         const std::vector<std::uint32_t> &offsets, const std::vector<std::uint32_t> &stored,
                         const std::vector<std::uint32_t> &sizes)
{
    // The directory is a header followed by one record of fixed size per entry. Both start
    // zero-filled, so fields not set here stay 0 and the name is followed by zero bytes. The three
    // lists must have equal length, because the loop indexes them together.
    std::vector<std::uint8_t> directory(ContentArchive::kHeaderSize, 0);
    putU32(directory, ContentArchive::kHeaderEntryCount, std::uint32_t(offsets.size()));
    putU32(directory, ContentArchive::kHeaderServingMode, 1);
    for (std::size_t i = 0; i < offsets.size(); ++i) {
        std::vector<std::uint8_t> record(ContentArchive::kEntrySize, 0);
        // The names are file0.txt, file1.txt and so on; tests use them to ask for an entry.
        const std::string name = "file" + std::to_string(i) + ".txt";
        std::copy(name.begin(), name.end(), record.begin());
        // These values are written as given, with no check against `data`. That is the point of
        // the helper: a test can claim offsets and sizes that do not fit the stored bytes.
        putU32(record, ContentArchive::kEntryOffset, offsets[i]);
        putU32(record, ContentArchive::kEntryStoredSize, stored[i]);
        putU32(record, ContentArchive::kEntrySizeField, sizes[i]);
        directory.insert(directory.end(), record.begin(), record.end());
    }
    // The directory is encoded with its own key, not the entryKey() used for the entries' data.
    auto encoded = lmf::archive::encodeStream(directory, lmf::archive::directoryKey());
    ASSERT_TRUE(encoded.ok());
    // Four bytes in front of the stream hold the size of the directory before encoding, not the
    // size of the encoded bytes.
    std::vector<std::uint8_t> resource(4);
    putU32(resource, 0, std::uint32_t(directory.size()));
    resource.insert(resource.end(), encoded->begin(), encoded->end());
    std::ofstream out(program, std::ios::binary);
    lmf::archive::ResourceBlockWriter block(out);
    block.addResource("BIN", 129, data);
    block.addResource("BIN", 131, resource);
    // ASSERT_TRUE returns from this helper alone, so the calling test carries on after a failure
    // here.
    ASSERT_TRUE(block.finish());
}

// Gives a valid entry stream that decodes to `count` zero bytes. ASSERT macros cannot be used in a
// function that returns a value, so a failure to encode gives an empty vector, which the caller
// has to check.
std::vector<std::uint8_t> encodedZeros(std::size_t count)
{
    const std::vector<std::uint8_t> zeros(count, 0);
    auto encoded = lmf::archive::encodeStream(zeros, lmf::archive::entryKey());
    return encoded.ok() ? *encoded : std::vector<std::uint8_t>();
}

} // namespace

// Gives verify directories whose offsets and sizes contradict the stored bytes, and expects a
// message that names the contradiction.
TEST_F(PackerTest, VerifyChecksSizesAndOverlapsBeforeDecoding)
{
    const std::vector<std::uint8_t> data = encodedZeros(100000);
    ASSERT_FALSE(data.empty());
    const auto n = std::uint32_t(data.size());
    // Entry 1 of the row "inside another" starts at 1 with n - 1 bytes, so it ends exactly where
    // entry 0 ends. 0xfffffff0 bytes are beyond what so few stored bytes can decode to, which the
    // two sizes alone reveal. A claim of 99999 for 100000 bytes looks plausible, and shows up when
    // the stream runs past it.
    const struct {
        const char *name;
        std::vector<std::uint32_t> offsets, stored, sizes;
        int code;
        const char *message;
    } rows[] = {
        {"one sound entry", {0}, {n}, {100000}, 0, "entries decode"},
        // Many entries over the same bytes would decode them again and again.
        {"entries over the same bytes", {0, 0, 0}, {n, n, n}, {100000, 100000, 100000}, 1, "overlap"},
        {"an entry inside another", {0, 1}, {n, n - 1}, {100000, 10}, 1, "overlap"},
        {"a size its stored bytes cannot hold", {0}, {n}, {0xfffffff0u}, 1, "cannot hold"},
        {"a stream longer than its size", {0}, {n}, {99999}, 1, "holds more than 99999 bytes"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const std::string program = (m_dir / "crafted").string();
        writeCraftedProgram(program, data, row.offsets, row.stored, row.sizes);
        const Outcome run = runInProcess({"verify", program});
        EXPECT_EQ(run.code, row.code) << run.err;
        // A row may expect the text of a success or of an error, so both streams are searched.
        EXPECT_NE((run.out + run.err).find(row.message), std::string::npos) << run.out << run.err;
    }
}

// Names things that are not ordinary files, or are too large, as inputs of pack and add. The
// commands must refuse them with a message and create no output.
TEST_F(PackerTest, FoldersDevicesAndHugeFilesAreRefusedBeforeReading)
{
    const fs::path source = m_dir / "src";
    writeText(source / "start.htm", "<p>start</p>");
    const std::string program = (m_dir / "packed").string();
    ASSERT_EQ(runInProcess({"pack", source.string(), "--start", "start.htm", "--host", m_host, "-o", program}).code, 0);
    const fs::path folder = m_dir / "a folder";
    fs::create_directories(folder);
    // Nothing ever writes to this FIFO, so an ordinary open for reading would wait for good
    // instead of failing the test.
    const fs::path fifo = m_dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    // Sparse: as large as the size fields can count plus one, without using the disk.
    const fs::path huge = m_dir / "huge.bin";
    {
        // The temporary stream closes at the end of this statement, before the file is resized to
        // 4294967295 + 1 = 4294967296 bytes.
        std::ofstream(huge).put('x');
        fs::resize_file(huge, kMaxEntryBytes + 1);
    }
    const fs::path hugeSource = m_dir / "hugesrc";
    writeText(hugeSource / "start.htm", "x");
    // A hard link shows the same huge regular file inside the source folder without copying 4 GiB.
    // Both names must be on one file system, which m_dir ensures.
    ASSERT_EQ(::link(huge.c_str(), (hugeSource / "big.bin").c_str()), 0);

    const std::string out = program + "2";
    const struct {
        const char *name;
        std::vector<std::string> args;
        const char *message;
    } rows[] = {
        {"a folder as the host", {"pack", source.string(), "--start", "start.htm", "--host", folder.string(), "-o", out}, "is a folder"},
        {"a FIFO as the host", {"pack", source.string(), "--start", "start.htm", "--host", fifo.string(), "-o", out}, "not a regular file"},
        {"a folder as the resource", {"add", program, "BIN", "5", folder.string(), "-o", out}, "is a folder"},
        {"a folder as the program", {"add", folder.string(), "BIN", "5", (source / "start.htm").string(), "-o", out}, "is a folder"},
        {"a resource beyond 32 bits", {"add", program, "BIN", "5", huge.string(), "-o", out}, "at most 4294967295"},
        {"a source file beyond 32 bits", {"pack", hugeSource.string(), "--start", "start.htm", "--host", m_host, "-o", out}, "an archive entry holds at most"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const Outcome run = runInProcess(row.args);
        EXPECT_EQ(run.code, 1) << run.err;
        EXPECT_NE(run.err.find(row.message), std::string::npos) << run.err;
        // The rows share one output path, so the check is made after each of them and points at
        // the row that left something behind.
        EXPECT_FALSE(fs::exists(out));
        EXPECT_FALSE(fs::exists(out + ".partial"));
    }
}

// Plants two links in the target: one in place of a folder on the way to an entry, one in place of
// an entry's file. The first entry must be refused, the second must replace its link.
TEST_F(PackerTest, ExtractNeverFollowsLinksInsideTheFolder)
{
    const fs::path source = m_dir / "src";
    writeText(source / "start.htm", "start");
    writeText(source / "sub" / "x.txt", "x");
    writeText(source / "y.txt", "y");
    const std::string program = (m_dir / "packed").string();
    ASSERT_EQ(runInProcess({"pack", source.string(), "--start", "start.htm", "--host", m_host, "-o", program}).code, 0);

    const fs::path target = m_dir / "target";
    const fs::path outside = m_dir / "outside";
    fs::create_directories(target);
    fs::create_directories(outside);
    writeText(m_dir / "victim.txt", "victim");
    // The entry sub\x.txt would pass through this link and land in `outside`.
    fs::create_directory_symlink(outside, target / "sub");
    fs::create_symlink(m_dir / "victim.txt", target / "y.txt");

    // --overwrite is needed for y.txt, whose name is already taken by a link. The refused entry
    // under sub makes the code 1, while the other two files are still written.
    const Outcome run = runInProcess({"extract", program, target.string(), "--overwrite"});
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.err.find("not followed"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(outside / "x.txt"));
    EXPECT_EQ(readText(m_dir / "victim.txt"), "victim");
    // The link named by an entry is replaced by the file, not written through.
    EXPECT_FALSE(fs::is_symlink(target / "y.txt"));
    EXPECT_EQ(readText(target / "y.txt"), "y");
    EXPECT_EQ(readText(target / "start.htm"), "start");
}

// Extracts onto a file system too small for one of the two files and checks that no part of that
// file remains.
TEST_F(PackerTest, ExtractOntoAFullDiskLeavesNoCutFiles)
{
    const fs::path source = m_dir / "src";
    writeText(source / "start.htm", "start");
    // Random bytes do not compress, so the program stays this big too.
    std::string noise(200000, '\0');
    // A fixed start value gives the same noise in every run. The top byte of the state is used
    // because the low bits of such a generator repeat after a short cycle.
    std::uint32_t state = 12345;
    for (char &c : noise) {
        state = state * 1103515245u + 12345u;
        c = char(state >> 24);
    }
    writeText(source / "big.bin", noise);
    const std::string program = (m_dir / "packed").string();
    ASSERT_EQ(runInProcess({"pack", source.string(), "--start", "start.htm", "--host", m_host, "-o", program}).code, 0);

    // The tmpfs holds 64 KiB, so start.htm fits and 200000 bytes do not. Mounting needs
    // privileges, so the test is skipped where it is not allowed.
    const fs::path tiny = m_dir / "tiny";
    fs::create_directories(tiny);
    if (::mount("tmpfs", tiny.c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "no tmpfs can be mounted here";
    const Outcome run = runInProcess({"extract", program, tiny.string()});
    // The names are collected while the file system is mounted, and it is unmounted before the
    // results are checked, so that TearDown finds an ordinary folder.
    std::vector<std::string> left;
    for (const auto &item : fs::directory_iterator(tiny))
        left.push_back(item.path().filename().string());
    ::umount2(tiny.c_str(), MNT_DETACH);
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.err.find("No space left"), std::string::npos) << run.err;
    // The small file made it; the big one is neither there cut nor as a temporary file.
    EXPECT_EQ(left, std::vector<std::string>{"start.htm"});
}

// Links planted at the names a careless writer would use for its temporary
// file (and at the output itself) are never written through; the output
// becomes a regular file and nothing else is left in the folder.
TEST_F(PackerTest, OutputNeverGoesThroughPlantedLinks)
{
    const fs::path source = m_dir / "src";
    writeText(source / "start.htm", "start");
    const fs::path out = m_dir / "out";
    fs::create_directories(out);
    const fs::path victim = m_dir / "victim.txt";
    writeText(victim, "victim");
    const std::string program = (out / "packed").string();
    // Opening this name for writing in the usual way would follow the link and empty the victim
    // file.
    fs::create_symlink(victim, program + ".partial");

    const Outcome packed =
        runInProcess({"pack", source.string(), "--start", "start.htm", "--host", m_host, "-o", program});
    ASSERT_EQ(packed.code, 0) << packed.err;
    EXPECT_EQ(readText(victim), "victim");
    EXPECT_FALSE(fs::is_symlink(program));
    EXPECT_EQ(runInProcess({"cat", program, "start.htm"}).out, "start");

    const fs::path icon = m_dir / "icon.bin";
    writeText(icon, "icon");
    fs::create_symlink(victim, (out / "added").string() + ".partial");
    // Here the output name itself is a link, so the command has to replace the link and not the
    // file it points to.
    fs::create_symlink(victim, out / "linked");
    // The order matters: the first row changes `program` in place, and the other two read it as
    // their input.
    const struct {
        const char *name;
        std::vector<std::string> args;
        fs::path result;
    } rows[] = {
        {"add in place", {"add", program, "ICON", "1", icon.string()}, program},
        {"add to another file", {"add", program, "ICON", "2", icon.string(), "-o", (out / "added").string()}, out / "added"},
        {"add onto a link", {"add", program, "ICON", "3", icon.string(), "-o", (out / "linked").string()}, out / "linked"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const Outcome run = runInProcess(row.args);
        EXPECT_EQ(run.code, 0) << run.err;
        EXPECT_EQ(readText(victim), "victim");
        // is_symlink looks at the name itself without following it, so a link that still stands
        // there is noticed even if the victim has the right content.
        EXPECT_FALSE(fs::is_symlink(row.result));
        EXPECT_NE(runInProcess({"resources", row.result.string()}).out.find("ICON"), std::string::npos);
    }
    std::vector<std::string> left;
    for (const auto &item : fs::directory_iterator(out))
        left.push_back(item.path().filename().string());
    // The order of a directory walk is unspecified, so the names are sorted before comparing. They
    // are the three results and the two planted .partial links; a leftover temporary file would be
    // a sixth name.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"added", "added.partial", "linked", "packed", "packed.partial"}));
}

// A disk that refuses the bytes is named with the file and the reason.
TEST_F(PackerTest, AFullDiskIsReportedWithThePath)
{
    const fs::path source = m_dir / "src";
    writeText(source / "start.htm", "start");
    const std::string program = (m_dir / "packed").string();
    ASSERT_EQ(runInProcess({"pack", source.string(), "--start", "start.htm", "--host", m_host, "-o", program}).code, 0);
    const fs::path big = m_dir / "big.bin";
    // This is about three times the 65536 bytes that the tmpfs below can hold.
    writeText(big, std::string(200000, 'x'));

    const fs::path tiny = m_dir / "tiny";
    fs::create_directories(tiny);
    if (::mount("tmpfs", tiny.c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "no tmpfs can be mounted here";
    const std::string target = (tiny / "out").string();
    const Outcome run = runInProcess({"add", program, "BIN", "7", big.string(), "-o", target});
    // As the output never became complete, neither it nor a temporary file may be in this list,
    // which is taken before the unmount.
    std::vector<std::string> left;
    for (const auto &item : fs::directory_iterator(tiny))
        left.push_back(item.path().filename().string());
    ::umount2(tiny.c_str(), MNT_DETACH);
    EXPECT_EQ(run.code, 1);
    // The message has to carry the path given with -o, even if the bytes were first going to a
    // file of another name.
    EXPECT_NE(run.err.find("cannot write " + target + ": No space left"), std::string::npos) << run.err;
    EXPECT_TRUE(left.empty());
}

// verify passes exactly the entries cat can read, and fails with cat's reason.
TEST_F(PackerTest, VerifyDecodesAsCatDoes)
{
    // Noise barely compresses, so half of its stream is still a plausible size.
    std::vector<std::uint8_t> noise(100000);
    std::uint32_t state = 99;
    for (std::uint8_t &byte : noise) {
        state = state * 1103515245u + 12345u;
        byte = std::uint8_t(state >> 24);
    }
    const auto encoded = lmf::archive::encodeStream(noise, lmf::archive::entryKey());
    ASSERT_TRUE(encoded.ok());
    const auto n = std::uint32_t(encoded->size());
    // The size in the directory acts as an upper bound. A stream of 100000 bytes fails against
    // 99999 but passes against 100001, and no stored bytes are fine for a size of 0 but not for 5.
    const struct {
        const char *name;
        std::uint32_t stored, size;
        int code;
    } rows[] = {
        {"a sound entry", n, 100000, 0},
        {"a stream cut short", n / 2, 100000, 1},
        {"nothing stored for five bytes", 0, 5, 1},
        {"nothing stored for nothing", 0, 0, 0},
        {"a stream longer than its size", n, 99999, 1},
        {"a stream shorter than its size", n, 100001, 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const std::string program = (m_dir / "crafted").string();
        // Entry 0 is the row's, its stored bytes alone; a sound entry 1 after
        // it ends the data where the directory says, so only the decoder can object.
        std::vector<std::uint8_t> data(encoded->begin(), encoded->begin() + row.stored);
        // For the stream cut short, entry 0 takes the bytes up to n / 2 and entry 1 the n bytes
        // after them. The two touch without overlapping, so the checks on offsets find nothing to
        // refuse.
        data.insert(data.end(), encoded->begin(), encoded->end());
        writeCraftedProgram(program, data, {0, row.stored}, {row.stored, n}, {row.size, 100000});
        const Outcome verify = runInProcess({"verify", program});
        const Outcome cat = runInProcess({"cat", program, "file0.txt"});
        EXPECT_EQ(verify.code, row.code) << verify.err;
        EXPECT_EQ(cat.code, row.code) << cat.err;
        if (row.code != 0) {
            // Both name the same reason: the text after "is damaged: ".
            const std::string reason = cat.err.substr(cat.err.rfind(": ") + 2);
            // The reason is what follows the last ": " in cat's message, so the two commands may
            // word the beginning differently.
            EXPECT_NE(verify.err.find(reason), std::string::npos) << verify.err << " / " << cat.err;
            EXPECT_NE(cat.err.find("cannot decode entry"), std::string::npos) << cat.err;
        }
    }
}

// A FIFO named as the program is refused at once, never waited on.
TEST_F(PackerTest, AFifoIsRefusedWithoutWaiting)
{
    const fs::path fifo = m_dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    // `add` gets the FIFO both as the program and as the resource file, so neither of its inputs
    // can be a way to wait.
    const std::vector<std::vector<std::string>> commands = {
        {"list", fifo.string()},
        {"cat", fifo.string(), "x"},
        {"verify", fifo.string()},
        {"extract", fifo.string(), (m_dir / "out").string()},
        {"resources", fifo.string()},
        {"add", fifo.string(), "BIN", "5", fifo.string(), "-o", (m_dir / "o").string()},
    };
    // The commands run as separate processes, since a hang inside the test process could not be
    // cut off. runProgram sets no time limit, so the command line is built here.
    for (const auto &args : commands) {
        SCOPED_TRACE(args[0]);
        // `timeout` ends a run that waits (exit 124) so the test reports it.
        std::string command = "timeout 30 " + quoted(CORVALIN_PACK_PATH);
        for (const std::string &arg : args)
            command += " " + quoted(arg);
        command += " >" + quoted((m_dir / "stdout").string()) + " 2>" + quoted((m_dir / "stderr").string());
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        // Code 1 is the refusal; a run that had to be ended by `timeout` would show 124.
        EXPECT_EQ(WEXITSTATUS(status), 1);
        EXPECT_NE(readText(m_dir / "stderr").find("not a regular file"), std::string::npos) << readText(m_dir / "stderr");
    }
}

// Names are printed with their control characters escaped, so a name can
// neither forge a line nor reach the terminal as a sequence; long names in
// messages are cut.
TEST_F(PackerTest, PrintedNamesAreEscapedAndCut)
{
    const fs::path source = m_dir / "src";
    writeText(source / "start.htm", "start");
    // Printed raw, the line break in this name would put a false "Entries: 0" line into the
    // listing.
    writeText(source / "a\nEntries: 0", "forged");
    writeText(source / "\x1b[31mred", "red");
    // The name ends in two characters beyond ASCII. c3 a9 is a printable letter and must stay; c2
    // 9b is U+009B, a control character that terminals may take for ESC [, so both of its bytes
    // are escaped.
    writeText(source / "caf\xc3\xa9\xc2\x9b.txt", "c1");
    const std::string program = (m_dir / "packed").string();
    ASSERT_EQ(runInProcess({"pack", source.string(), "--start", "start.htm", "--host", m_host, "-o", program}).code, 0);

    const Outcome list = runInProcess({"list", program});
    ASSERT_EQ(list.code, 0) << list.err;
    // Four entries take one line each and the rest of the listing takes three. An unescaped line
    // break in a name would make it eight.
    EXPECT_EQ(std::count(list.out.begin(), list.out.end(), '\n'), 3 + 4) << list.out;
    EXPECT_NE(list.out.find("a\\x0aEntries: 0"), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("\\x1b[31mred"), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("caf\xc3\xa9\\xc2\\x9b.txt"), std::string::npos) << list.out;
    EXPECT_EQ(list.out.find('\x1b'), std::string::npos);

    const std::string target = (m_dir / "out").string();
    ASSERT_EQ(runInProcess({"extract", program, target}).code, 0);
    // The files exist by now, so each entry is skipped with a message. This puts the names through
    // the error output as well as the listing.
    const Outcome again = runInProcess({"extract", program, target});
    EXPECT_EQ(again.code, 1);
    EXPECT_NE(again.err.find("skipped a\\x0aEntries: 0: "), std::string::npos) << again.err;
    EXPECT_EQ(again.err.find('\x1b'), std::string::npos);

    const std::string longName(100000, 'n');
    const Outcome cat = runInProcess({"cat", program, longName});
    EXPECT_EQ(cat.code, 1);
    // The name alone has 100000 bytes, so a message below 1000 proves that it was cut; the note at
    // the end still tells its full length.
    EXPECT_LT(cat.err.size(), 1000u);
    EXPECT_NE(cat.err.find("... (100000 bytes in all)"), std::string::npos) << cat.err.substr(0, 300);
}
