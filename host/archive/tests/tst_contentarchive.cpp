/*
 * Checks the archive reader against archives made by the real writer. The fixture packs five
 * sample files and leaves them unopened, so that a test can first change the resources and then
 * call openOk. The tests then compare listing, name lookup and decoded contents with the samples,
 * or expect a damaged archive to be refused. Some damage stops open itself, some shows when the
 * entry concerned is read, and the tests pin down which is which. The writer's own rules on names
 * are tested at the end, because lookup depends on them.
 */
#include "archivetestutil.h"
#include "contentarchive.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace lmf::archive;
using namespace lmf::archive::testing;
using blockformat::readU32;
using blockformat::writeU32;

namespace {

// Tests refer to these files by index and rely on their lengths: entry 0 holds 31 bytes and entry
// 2 holds 29. The noise keeps entry 1's stored size near 40000, while the 70000 equal letters of
// entry 4 shrink to very little. All stored sizes stay under kPipelineMinStored, so these reads
// decode on the calling thread.
std::vector<TestFile> sampleFiles()
{
    return {
        {"default.htm", "<html><body>start</body></html>", 0x01d9c1a2b3c4d5e6ull, 0x01da000011112222ull, 0x20},
        {"images\\logo.gif", "GIF89a" + noiseText(40000, 2), 1, 2, 0x21},
        {"scripts\\Main.js", "function main() { return 1; }", 3, 4, 0x80},
        {"scripts\\tools.vbs", "Function Twice(x)\r\n Twice = x * 2\r\nEnd Function\r\n", 5, 6, 0x20},
        {"docs/readme.txt", std::string(70000, 'r'), 7, 8, 0x01},
    };
}

class ContentArchiveTest : public ::testing::Test
{
protected:
    void SetUp() override { m_resources = buildArchive(sampleFiles(), 2); }

    // Kept apart from SetUp because edits to m_resources must come before open reads the
    // directory.
    void openOk()
    {
        ASSERT_TRUE(m_archive.open(m_resources)) << m_archive.errorString();
    }

    MemoryResources m_resources;
    // Declared after m_resources, so it is destroyed before the resources it was opened on.
    ContentArchive m_archive;
};

} // namespace

TEST_F(ContentArchiveTest, OpensAndListsEntries)
{
    openOk();
    const auto files = sampleFiles();
    ASSERT_EQ(m_archive.entryCount(), files.size());
    EXPECT_EQ(m_archive.servingMode(), 2u);
    // Entries must follow one another without gaps, so the running sum of stored sizes predicts
    // each offset.
    std::uint64_t expectedOffset = 0;
    for (std::uint32_t i = 0; i < files.size(); ++i) {
        const auto e = m_archive.entry(i);
        ASSERT_TRUE(e);
        EXPECT_EQ(e->name, files[i].name);
        EXPECT_EQ(e->size, files[i].content.size());
        EXPECT_EQ(e->offset, expectedOffset);
        EXPECT_EQ(e->creationTime, files[i].creationTime);
        EXPECT_EQ(e->lastWriteTime, files[i].lastWriteTime);
        EXPECT_EQ(e->attributes, files[i].attributes);
        expectedOffset += e->storedSize;

        const auto data = m_archive.read(i);
        ASSERT_TRUE(data) << files[i].name;
        EXPECT_EQ(data->view(), files[i].content);
    }
    // 129 is the data resource and 131 the directory. The last entry must end exactly where the
    // data does.
    EXPECT_EQ(expectedOffset, m_resources.get("BIN", 129)->size());
}

TEST_F(ContentArchiveTest, IndexAtEntryCountGivesNothing)
{
    // An archive that was not opened behaves like an empty one: no entry, no data, and -1 from
    // find.
    EXPECT_FALSE(m_archive.entry(0));
    EXPECT_FALSE(m_archive.read(0));
    EXPECT_EQ(m_archive.find("default.htm"), -1);
    openOk();
    const std::uint32_t count = m_archive.entryCount();
    EXPECT_TRUE(m_archive.entry(count - 1));
    EXPECT_FALSE(m_archive.entry(count));
    EXPECT_FALSE(m_archive.read(count));
    EXPECT_FALSE(m_archive.read(0xffffffffu));
}

TEST_F(ContentArchiveTest, FindIgnoresCaseAndSlashDirectionOnly)
{
    openOk();
    // Case and the two slashes are folded, nothing else. The misses cover a folder alone, a longer
    // name, a name lacking its first letter, a doubled separator, a trailing space, and '|', which
    // differs from '\\' by just the 0x20 bit that separates upper from lower case in ASCII.
    const struct
    {
        const char *name;
        int index;
    } rows[] = {
        {"default.htm", 0},
        {"DEFAULT.HTM", 0},
        {"IMAGES/LOGO.GIF", 1},
        {"images\\logo.gif", 1},
        {"Scripts/main.JS", 2},
        {"docs\\README.TXT", 4},
        {"docs/readme.txt", 4},
        {"images", -1},
        {"images\\", -1},
        {"images/logo.gif.bak", -1},
        {"mages\\logo.gif", -1},
        {"images\\\\logo.gif", -1},
        {"default.htm ", -1},
        {"", -1},
        {"images|logo.gif", -1},
    };
    for (const auto &row : rows)
        EXPECT_EQ(m_archive.find(row.name), row.index) << row.name;
    // Longer than the 259 characters the writer accepts, so no entry can match.
    EXPECT_EQ(m_archive.find(std::string(300, 'a')), -1);
    // The length of 13 keeps the zero byte and the 'x' in the query. A comparison that stopped at
    // the zero would wrongly answer 0.
    EXPECT_EQ(m_archive.find(std::string("default.htm\0x", 13)), -1);
}

TEST_F(ContentArchiveTest, FindReturnsTheFirstOfEqualNames)
{
    // The 16 bytes are 15 characters and the terminating zero, which ends the new name inside the
    // longer "scripts\\tools.vbs". Entries 2 and 3 then have names that find treats as equal.
    editDirectory(m_resources, [](std::vector<std::uint8_t> &dir) {
        // A packer would refuse this; the reader still answers with the lower index.
        std::memcpy(entryField(dir, 3, 0), "Scripts/MAIN.JS", 16);
    });
    openOk();
    EXPECT_EQ(m_archive.find("scripts\\main.js"), 2);
}

TEST_F(ContentArchiveTest, ReadGivesTwoTrailingZeros)
{
    openOk();
    const auto data = m_archive.read(0);
    ASSERT_TRUE(data);
    EXPECT_STREQ(data->c_str(), "<html><body>start</body></html>");
    // The two zeros lie past size(), so they are readable through data() but are not part of the
    // contents.
    EXPECT_EQ(data->data()[data->size()], 0);
    EXPECT_EQ(data->data()[data->size() + 1], 0);
}

TEST_F(ContentArchiveTest, ShortAndOverlongEntryStreams)
{
    editDirectory(m_resources, [](std::vector<std::uint8_t> &dir) {
        // Sizes are changed in the directory while the streams stay as packed. With 40 the last 9
        // bytes come out as zeros; with 28 the stream gives one byte too many and the read fails.
        writeU32(entryField(dir, 0, ContentArchive::kEntrySizeField), 40);  // stream holds 31 bytes
        writeU32(entryField(dir, 2, ContentArchive::kEntrySizeField), 28);  // stream holds 29 bytes
    });
    openOk();
    const auto shortEntry = m_archive.read(0);
    ASSERT_TRUE(shortEntry);
    EXPECT_EQ(shortEntry->view(), std::string("<html><body>start</body></html>") + std::string(9, '\0'));
    EXPECT_FALSE(m_archive.read(2));
    // read reports failure by an empty result, decodeEntry also gives the reason.
    EXPECT_FALSE(m_archive.decodeEntry(2).error().empty());
    // A bad entry does not spoil the ones after it.
    EXPECT_TRUE(m_archive.read(3));
}

TEST_F(ContentArchiveTest, EntryOutsideTheDataCannotBeRead)
{
    const std::uint32_t dataSize = std::uint32_t(m_resources.get("BIN", 129)->size());
    editDirectory(m_resources, [&](std::vector<std::uint8_t> &dir) {
        // Entry 1 stores about 40000 bytes, so starting 10 bytes before the end takes it far past
        // the data.
        writeU32(entryField(dir, 1, ContentArchive::kEntryOffset), dataSize - 10);
        // An offset that wraps a 32-bit sum must not slip past the check.
        writeU32(entryField(dir, 2, ContentArchive::kEntryOffset), 0xfffffff0u);
        // In 32 bits 0xfffffff0 + 0x20 is 0x10, an end that would seem to lie well inside the
        // data.
        writeU32(entryField(dir, 2, ContentArchive::kEntryStoredSize), 0x20);
    });
    // Open still succeeds, as the last entry is untouched and ends with the data; the bad ranges
    // come to light when their entries are read.
    openOk();
    EXPECT_FALSE(m_archive.read(1));
    EXPECT_FALSE(m_archive.read(2));
    EXPECT_TRUE(m_archive.read(0));
    EXPECT_TRUE(m_archive.read(4));
}

TEST(ContentArchiveOpen, DamagedResourcesFail)
{
    using Edit = std::function<void(MemoryResources &)>;
    // Edits work on a fresh archive each. Rows that touch resource 131 directly damage its size
    // field or enciphered stream; those using editDirectory produce a stream that decodes well but
    // carries false contents.
    const struct
    {
        const char *label;
        Edit edit;
    } rows[] = {
        {"no directory resource", [](MemoryResources &r) { r.remove("BIN", 131); }},
        {"empty directory resource", [](MemoryResources &r) { r.get("BIN", 131)->clear(); }},
        {"3-byte directory resource", [](MemoryResources &r) { r.get("BIN", 131)->resize(3); }},
        {"4-byte directory resource", [](MemoryResources &r) { r.get("BIN", 131)->resize(4); }},
        {"directory cut short", [](MemoryResources &r) { r.get("BIN", 131)->resize(r.get("BIN", 131)->size() / 2); }},
        {"directory size one byte too small",
         [](MemoryResources &r) { writeU32(r.get("BIN", 131)->data(), readU32(r.get("BIN", 131)->data()) - 1); }},
        {"no data resource", [](MemoryResources &r) { r.remove("BIN", 129); }},
        {"empty data resource", [](MemoryResources &r) { r.get("BIN", 129)->clear(); }},
        {"data resource one byte too long", [](MemoryResources &r) { r.get("BIN", 129)->push_back(0); }},
        {"data resource one byte too short", [](MemoryResources &r) { r.get("BIN", 129)->pop_back(); }},
        {"no entries",
         [](MemoryResources &r) {
             editDirectory(r, [](std::vector<std::uint8_t> &dir) {
                 dir.resize(ContentArchive::kHeaderSize);
                 writeU32(dir.data() + ContentArchive::kHeaderEntryCount, 0);
             });
         }},
        {"more entries than the directory holds",
         [](MemoryResources &r) {
             editDirectory(r, [](std::vector<std::uint8_t> &dir) {
                 // The directory holds five entries, so the sixth would lie past its end.
                 writeU32(dir.data() + ContentArchive::kHeaderEntryCount, 6);
             });
         }},
        {"huge entry count",
         [](MemoryResources &r) {
             // A count this large overflows 32 bits when multiplied by the entry size, and must be
             // refused before anything is sized by it.
             editDirectory(r, [](std::vector<std::uint8_t> &dir) {
                 writeU32(dir.data() + ContentArchive::kHeaderEntryCount, 0xffffffffu);
             });
         }},
        {"directory shorter than its header",
         [](MemoryResources &r) { editDirectory(r, [](std::vector<std::uint8_t> &dir) { dir.resize(651); }); }},
        {"last entry wraps 32 bits",
         [](MemoryResources &r) {
             const auto size = std::uint32_t(r.get("BIN", 129)->size());
             editDirectory(r, [size](std::vector<std::uint8_t> &dir) {
                 // 0xffffffff + (size + 1) is exactly `size` in 32 bits, so a wrapped sum would
                 // equal the true data length and look right.
                 writeU32(entryField(dir, 4, ContentArchive::kEntryOffset), 0xffffffffu);
                 writeU32(entryField(dir, 4, ContentArchive::kEntryStoredSize), size + 1);
             });
         }},
    };
    for (const auto &row : rows) {
        MemoryResources resources = buildArchive(sampleFiles());
        row.edit(resources);
        ContentArchive archive;
        EXPECT_FALSE(archive.open(resources)) << row.label;
        // A failed open must leave a reason and an empty archive, not a half-read directory.
        EXPECT_FALSE(archive.errorString().empty()) << row.label;
        EXPECT_EQ(archive.entryCount(), 0u) << row.label;
        EXPECT_FALSE(archive.entry(0)) << row.label;
    }
}

TEST(ContentArchiveOpen, FailedOpenDiscardsThePreviousDirectory)
{
    MemoryResources good = buildArchive(sampleFiles());
    MemoryResources bad = buildArchive(sampleFiles());
    // One extra data byte is enough to make open fail, while the directory itself stays valid.
    bad.get("BIN", 129)->push_back(0);
    ContentArchive archive;
    ASSERT_TRUE(archive.open(good));
    EXPECT_EQ(archive.find("default.htm"), 0);
    EXPECT_FALSE(archive.open(bad));
    // Nothing of the first archive may remain, or names would resolve against resources the caller
    // has replaced.
    EXPECT_EQ(archive.entryCount(), 0u);
    EXPECT_EQ(archive.find("default.htm"), -1);
    EXPECT_FALSE(archive.read(0));
}

TEST(ContentArchiveOpen, KeysMustMatchThePackersKeys)
{
    MemoryResources resources = buildArchive(sampleFiles());
    ArchiveKey wrongDirectory = directoryKey();
    // One flipped bit garbles the directory stream, so open notices it.
    wrongDirectory[0] ^= 1;
    ContentArchive wrongDirectoryKey(wrongDirectory, entryKey());
    EXPECT_FALSE(wrongDirectoryKey.open(resources));

    ArchiveKey wrongEntry = entryKey();
    wrongEntry[15] ^= 1;
    ContentArchive wrongEntryKey(directoryKey(), wrongEntry);
    // The directory has its own key, so open succeeds with a wrong entry key and the mistake shows
    // at the first read.
    ASSERT_TRUE(wrongEntryKey.open(resources));
    EXPECT_FALSE(wrongEntryKey.read(1));
}

TEST(ContentArchiveOpen, ServingModeComesFromTheHeader)
{
    // The mode is passed through unchecked by open: even 77 comes back as written.
    for (const std::uint32_t mode : {0u, 1u, 2u, 77u}) {
        MemoryResources resources = buildArchive({{"a.htm", "a"}}, mode);
        ContentArchive archive;
        ASSERT_TRUE(archive.open(resources));
        EXPECT_EQ(archive.servingMode(), mode);
    }
}

TEST(ContentArchiveThreads, ReadsAndFindsFromManyThreadsAtOnce)
{
    const auto files = sampleFiles();
    MemoryResources resources = buildArchive(files);
    ContentArchive archive;
    ASSERT_TRUE(archive.open(resources));
    // Threads count mismatches here and the test asserts once, after the joins.
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 20; ++round) {
                // Starting at t spreads the threads over the five entries; threads 0 and 5 ask for
                // the same entry in every round, so equal and different reads both overlap.
                const std::uint32_t i = std::uint32_t(t + round) % files.size();
                const auto data = archive.read(i);
                if (!data || data->view() != files[i].content || archive.find(files[i].name) != int(i))
                    ++mismatches;
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(mismatches.load(), 0);
}

TEST(ContentArchiveNames, VbScriptByLastExtension)
{
    // The extension needs its dot and must end the whole path: "vbs" has no dot, and in
    // "folder.vbs\\x" it belongs to the folder.
    const struct
    {
        const char *name;
        bool vbs;
    } rows[] = {{"a.vbs", true},      {"dir\\B.VBS", true}, {"a.vbs.js", false}, {"a.vb", false},
                {"vbs", false},       {"a.js", false},      {".vbs", true},      {"x.v.Vbs", true},
                {"folder.vbs\\x", false}};
    for (const auto &row : rows)
        EXPECT_EQ(ContentArchive::isVbScriptName(row.name), row.vbs) << row.name;
}

TEST(ArchiveWriterTest, RefusesNamesFindCouldNotTellApart)
{
    ArchiveWriter writer(1);
    EXPECT_TRUE(writer.addFile({"Images\\A.gif"}, bytesOf("a")).ok());
    // Equal to the first name after folding case and slashes, so find could return just one of
    // them.
    EXPECT_FALSE(writer.addFile({"images/a.GIF"}, bytesOf("b")).ok());
    EXPECT_FALSE(writer.addFile({std::string(260, 'n')}, bytesOf("c")).ok());
    EXPECT_TRUE(writer.addFile({std::string(259, 'n')}, bytesOf("c")).ok());
    EXPECT_FALSE(writer.addFile({""}, bytesOf("d")).ok());
    // The two accepted names count; refused files leave no entry behind.
    EXPECT_EQ(writer.entryCount(), 2u);
    // A writer that was given no files has no directory to offer, matching the reader's refusal of
    // an archive without entries.
    EXPECT_FALSE(ArchiveWriter(1).directoryResource().ok());
}

TEST(ArchiveWriterTest, LongestNameIsFoundAndLongerIsNot)
{
    const std::string longest(259, 'n');
    MemoryResources resources = buildArchive({{"a.htm", "a"}, {longest, "long"}});
    ContentArchive archive;
    ASSERT_TRUE(archive.open(resources));
    EXPECT_EQ(archive.find(longest), 1);
    EXPECT_EQ(archive.find(longest + "n"), -1);
}

TEST(ContentArchiveFind, EveryNameOfALargeArchiveIsFoundAtItsIndex)
{
    std::vector<TestFile> files;
    for (int i = 0; i < 3000; ++i)
        files.push_back({"Folder" + std::to_string(i % 37) + "\\Page" + std::to_string(i) + ".htm", "x"});
    MemoryResources resources = buildArchive(files);
    ContentArchive archive;
    ASSERT_TRUE(archive.open(resources));
    // Errors are summed so that a broken lookup gives one failure instead of thousands.
    int wrong = 0;
    for (int i = 0; i < 3000; ++i) {
        std::string query = files[i].name;
        // Lower case and '/' make the query differ from the stored spelling. The cast matters
        // because tolower is undefined for negative char values.
        for (char &c : query)
            c = c == '\\' ? '/' : char(std::tolower(static_cast<unsigned char>(c)));
        wrong += archive.find(query) != i;
        // One added letter must turn every hit into a miss, which a lookup by prefix would fail.
        wrong += archive.find(query + "x") != -1;
    }
    EXPECT_EQ(wrong, 0);
}
