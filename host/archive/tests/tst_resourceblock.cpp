/*
 * Writes programs with a resource block appended to a memory stream, then reads them back from
 * bytes and from a file. sampleFile supplies one program with four resources, and most tests look
 * it up, damage it or move it. The tests separate three failures: a file that cannot be read, a
 * file with no block, and a block that is present but damaged. They also fix the writer's order:
 * the program first, then the resources, then finish.
 */
#include "archivetestutil.h"
#include "resourceblock.h"
#include "resourceblockwriter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

using namespace lmf::archive;
using namespace lmf::archive::testing;
using namespace lmf::archive::blockformat;

namespace {

// The literal is split because a hex escape takes in every hex digit that follows, and the 'E' of
// "ELF" is one.
const std::string kProgram = "\x7f" "ELF pretend program bytes";

std::vector<std::uint8_t> toBytes(const std::string &s)
{
    return {s.begin(), s.end()};
}

// A program with an archive, an icon under an integer name and a type library
// under a text name.
std::vector<std::uint8_t> sampleFile(MemoryResources *archiveOut = nullptr)
{
    MemoryResources archive = buildArchive({{"index.htm", "<p>hi</p>"}, {"img\\a.png", noiseText(5000)}});
    std::ostringstream out;
    ResourceBlockWriter writer(out);
    EXPECT_TRUE(writer.writeProgram(bytesOf(kProgram)));
    // addResource writes a whole resource in one call; the data and type library below use begin,
    // write and end, so both ways end up in the same block.
    EXPECT_TRUE(writer.addResource("BIN", 131, *archive.get("BIN", 131)));
    // Streamed in pieces, as the packer writes the data resource.
    const std::vector<std::uint8_t> &data = *archive.get("BIN", 129);
    EXPECT_TRUE(writer.beginResource("BIN", 129));
    EXPECT_TRUE(writer.write(std::span(data).first(data.size() / 2)));
    EXPECT_TRUE(writer.write(std::span(data).subspan(data.size() / 2)));
    EXPECT_TRUE(writer.endResource());
    EXPECT_TRUE(writer.addResource("ICON", 128, bytesOf("icon bytes")));
    EXPECT_TRUE(writer.beginResource("TYPELIB", std::string("KZALib")));
    EXPECT_TRUE(writer.write(bytesOf("type library")));
    EXPECT_TRUE(writer.endResource());
    EXPECT_TRUE(writer.finish()) << writer.errorString();
    // The move comes last because `data` refers into `archive`.
    if (archiveOut)
        *archiveOut = std::move(archive);
    return toBytes(out.str());
}

std::string text(std::optional<std::span<const std::uint8_t>> bytes)
{
    // The marker keeps a missing resource distinct from an empty one in comparisons.
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("<none>");
}

} // namespace

TEST(ResourceBlockTest, ReadsWhatTheWriterWrote)
{
    MemoryResources archive;
    const std::vector<std::uint8_t> file = sampleFile(&archive);
    ResourceBlock block;
    ASSERT_TRUE(block.openBytes(file)) << block.errorString();
    EXPECT_EQ(block.programSize(), kProgram.size());
    ASSERT_EQ(block.resources().size(), 4u);
    // Alignment is counted from the end of the program, where the block begins, not from the start
    // of the file. The program's length is therefore free.
    for (const ResourceInfo &info : block.resources())
        EXPECT_EQ((info.offset - kProgram.size()) % kAlignment, 0u) << info.type;

    EXPECT_EQ(text(block.resource("BIN", 129)), text(archive.resource("BIN", 129)));
    EXPECT_EQ(text(block.resource("bin", 131)), text(archive.resource("BIN", 131)));
    EXPECT_EQ(text(block.resource("ICON", 128)), "icon bytes");
    // Types and text names ignore case, and "#128" is another way to write the integer name 128.
    EXPECT_EQ(text(block.resource("icon", "#128")), "icon bytes");
    EXPECT_EQ(text(block.resource("TypeLib", "kzalib")), "type library");
    EXPECT_FALSE(block.resource("ICON", 129));
    EXPECT_FALSE(block.resource("BIN", 128));
    // A resource with a text name must not answer to 0 or to an empty name.
    EXPECT_FALSE(block.resource("TYPELIB", 0));
    EXPECT_FALSE(block.resource("TYPELIB", ""));

    // ContentArchive reads from the block as it does from MemoryResources, which shows that the
    // streamed data resource arrived whole and in order.
    ContentArchive content;
    ASSERT_TRUE(content.open(block)) << content.errorString();
    EXPECT_EQ(content.find("IMG/A.PNG"), 1);
    EXPECT_EQ(content.read(0)->view(), "<p>hi</p>");
}

TEST(ResourceBlockTest, MapsAProgramFile)
{
    const std::vector<std::uint8_t> file = sampleFile();
    // The process id keeps test runs at the same time from sharing a file.
    const std::filesystem::path path = std::filesystem::temp_directory_path() / ("lmf_resourceblock_" + std::to_string(::getpid()) + ".bin");
    {
        // Closing the stream at the end of this scope flushes the file before it is opened for
        // reading.
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char *>(file.data()), std::streamsize(file.size()));
    }
    ResourceBlock block;
    ASSERT_TRUE(block.open(path.string())) << block.errorString();
    EXPECT_EQ(block.fileBytes().size(), file.size());
    EXPECT_TRUE(block.verifyStamp());
    ContentArchive content;
    ASSERT_TRUE(content.open(block));
    EXPECT_EQ(content.read(content.find("index.htm"))->view(), "<p>hi</p>");

    // Moving hands the open file over: the source reports closed, while its resources can still be
    // read through the new owner.
    ResourceBlock moved = std::move(block);
    EXPECT_FALSE(block.isOpen());
    EXPECT_EQ(text(moved.resource("ICON", 128)), "icon bytes");
    std::filesystem::remove(path);

    // The moved-from block can be opened again. A path that does not exist gives CannotRead, not
    // NoBlock.
    EXPECT_FALSE(block.open((std::filesystem::temp_directory_path() / "lmf_no_such_program").string()));
    EXPECT_EQ(block.error(), ResourceBlock::Error::CannotRead);
    EXPECT_FALSE(block.errorString().empty());
}

TEST(ResourceBlockTest, StampDetectsAnyChangedByte)
{
    std::vector<std::uint8_t> file = sampleFile();
    ResourceBlock block;
    ASSERT_TRUE(block.openBytes(file));
    EXPECT_TRUE(block.verifyStamp());
    // The program, a resource, the table and the trailer's fields are all covered.
    const std::size_t positions[] = {0, kProgram.size() + 3, file.size() - kTrailerSize - 2,
                                     file.size() - kTrailerSize + kTrailerCount + 3,
                                     file.size() - kTrailerSize + kTrailerStamp + 5};
    for (const std::size_t at : positions) {
        // Every position starts from an intact copy, so one change cannot hide or cancel another.
        std::vector<std::uint8_t> changed = file;
        changed[at] ^= 0x80;
        ResourceBlock damaged;
        // A change to the trailer's fields may already make the block unreadable.
        if (damaged.openBytes(changed)) {
            // Refusing to open counts as detection too; a block that does open must fail its
            // stamp.
            EXPECT_FALSE(damaged.verifyStamp()) << "byte " << at;
        }
    }
}

TEST(ResourceBlockTest, FileWithoutBlock)
{
    // An empty file, one too short for a trailer, and one of 226 bytes whose end is not a trailer.
    // These are ordinary programs without a block, so the error is NoBlock rather than Damaged.
    for (const std::string &content : {std::string(), std::string("short"), kProgram + std::string(200, 'x')}) {
        const auto bytes = toBytes(content);
        ResourceBlock block;
        EXPECT_FALSE(ResourceBlock::hasTrailer(bytes));
        EXPECT_FALSE(block.openBytes(bytes));
        EXPECT_EQ(block.error(), ResourceBlock::Error::NoBlock);
        EXPECT_NE(block.errorString().find("no resource block"), std::string::npos) << block.errorString();
        EXPECT_FALSE(block.resource("BIN", 131));
    }
}

TEST(ResourceBlockTest, DamagedBlockFailsToOpen)
{
    const std::vector<std::uint8_t> good = sampleFile();
    const std::size_t trailer = good.size() - kTrailerSize;
    const std::uint64_t blockSize = readU64(good.data() + trailer + kTrailerBlockSize);
    const std::uint64_t tableOffset = readU64(good.data() + trailer + kTrailerTableOffset);
    // The block size counts back from the end of the file and includes the trailer, while the
    // table offset counts from the start of the block. A file of 1000 bytes with a block of 600
    // and a table at 500 has its table at 900.
    const std::size_t table = good.size() - blockSize + tableOffset;
    using Edit = std::function<void(std::vector<std::uint8_t> &)>;
    // The edits leave the trailer recognisable, so the expected error is Damaged. Four records are
    // present: a count of 5 asks for too many and 3 leaves table bytes unused. In the row where
    // the table size wraps, offset plus size comes to 1 in 64 bits, which a check of the plain sum
    // would accept.
    const struct
    {
        const char *label;
        Edit edit;
    } rows[] = {
        {"version", [&](auto &f) { writeU32(f.data() + trailer + kTrailerVersion, 2); }},
        {"block larger than the file", [&](auto &f) { writeU64(f.data() + trailer + kTrailerBlockSize, f.size() + 1); }},
        {"block smaller than its trailer", [&](auto &f) { writeU64(f.data() + trailer + kTrailerBlockSize, 71); }},
        {"table past the block", [&](auto &f) { writeU64(f.data() + trailer + kTrailerTableOffset, blockSize); }},
        {"table size wraps",
         [&](auto &f) { writeU64(f.data() + trailer + kTrailerTableSize, ~std::uint64_t(0) - tableOffset + 2); }},
        {"too many records", [&](auto &f) { writeU32(f.data() + trailer + kTrailerCount, 5); }},
        {"huge record count", [&](auto &f) { writeU32(f.data() + trailer + kTrailerCount, 0xffffffffu); }},
        {"fewer records than the table holds", [&](auto &f) { writeU32(f.data() + trailer + kTrailerCount, 3); }},
        {"resource past the table", [&](auto &f) { writeU64(f.data() + table + kRecordSize, tableOffset + 1); }},
        {"resource offset wraps",
         [&](auto &f) {
             // The offset is 2^64 - 5, so adding the size of 10 wraps to 5, an end that would
             // appear to lie inside the block.
             writeU64(f.data() + table + kRecordOffset, ~std::uint64_t(0) - 4);
             writeU64(f.data() + table + kRecordSize, 10);
         }},
        {"type runs past the table", [&](auto &f) { writeU16(f.data() + table + kRecordTypeLength, 0xffff); }},
    };
    for (const auto &row : rows) {
        std::vector<std::uint8_t> file = good;
        row.edit(file);
        ResourceBlock block;
        EXPECT_TRUE(ResourceBlock::hasTrailer(file)) << row.label;
        EXPECT_FALSE(block.openBytes(file)) << row.label;
        EXPECT_EQ(block.error(), ResourceBlock::Error::Damaged) << row.label;
        EXPECT_NE(block.errorString().find("damaged"), std::string::npos) << row.label << ": " << block.errorString();
    }
}

TEST(ResourceBlockWriterTest, MisuseIsReported)
{
    std::ostringstream out;
    ResourceBlockWriter writer(out);
    // Data needs an open resource, so a write before beginResource fails and leaves a message.
    EXPECT_FALSE(writer.write(bytesOf("x")));
    EXPECT_FALSE(writer.errorString().empty());

    std::ostringstream out2;
    ResourceBlockWriter late(out2);
    EXPECT_TRUE(late.addResource("BIN", 1, bytesOf("x")));
    // The program must come before the block, so it is refused once a resource has been written.
    EXPECT_FALSE(late.writeProgram(bytesOf("program after resources")));
}

TEST(ResourceBlockWriterTest, EmptyBlockIsValid)
{
    std::ostringstream out;
    ResourceBlockWriter writer(out);
    ASSERT_TRUE(writer.writeProgram(bytesOf(kProgram)));
    // finish writes a valid table and trailer even with no resources.
    ASSERT_TRUE(writer.finish());
    const auto file = toBytes(out.str());
    ResourceBlock block;
    ASSERT_TRUE(block.openBytes(file)) << block.errorString();
    EXPECT_TRUE(block.resources().empty());
    EXPECT_EQ(block.programSize(), kProgram.size());
    EXPECT_TRUE(block.verifyStamp());
    ContentArchive content;
    // A sound block is not enough for an archive: without the two "BIN" resources, open fails.
    EXPECT_FALSE(content.open(block));
}
