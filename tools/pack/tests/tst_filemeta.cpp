/*
 * Checks the conversions between Unix and Windows file metadata in both directions: times to 100
 * ns counts and back, permission bits to attribute flags and back, and the text printed for both.
 */
#include "filemeta.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace lmf::pack;

TEST(FileMeta, FileTimeConversionsMatchWindows)
{
    // Windows counts 100 ns steps from 1601, so the Unix epoch is 11644473600 s times 10^7. In the
    // sub-second row, 123456700 ns add 1234567 steps.
    const struct
    {
        const char *label;
        timespec unix;
        std::uint64_t fileTime;
    } rows[] = {
        {"Unix epoch", {0, 0}, 116444736000000000ull},
        {"2000-01-01", {946684800, 0}, 125911584000000000ull},
        {"sub-second keeps 100 ns steps", {946684800, 123456700}, 125911584001234567ull},
        {"1969-12-31 23:59:59", {-1, 0}, 116444735990000000ull},
        {"1601-01-01", {-11644473600, 0}, 0},
    };
    for (const auto &row : rows) {
        EXPECT_EQ(fileTimeFromUnix(row.unix), row.fileTime) << row.label;
        // The way back is exact because the nanoseconds in these rows are multiples of 100.
        const timespec back = unixFromFileTime(row.fileTime);
        EXPECT_EQ(back.tv_sec, row.unix.tv_sec) << row.label;
        EXPECT_EQ(back.tv_nsec, row.unix.tv_nsec) << row.label;
    }
    // Finer than 100 ns is dropped; before 1601 there is nothing to write.
    EXPECT_EQ(fileTimeFromUnix({0, 199}), 116444736000000001ull);
    EXPECT_EQ(fileTimeFromUnix({-11644473601, 0}), 0u);
    EXPECT_EQ(formatFileTime(125911584001234567ull), "2000-01-01 00:00:00");
}

TEST(FileMeta, AttributesFromAndToPermissions)
{
    EXPECT_EQ(attributesFromMode(S_IFREG | 0644, "page.htm"), kAttributeArchive);
    EXPECT_EQ(attributesFromMode(S_IFREG | 0444, "page.htm"), kAttributeArchive | kAttributeReadOnly);
    // The owner's write bit decides: group and others may write here, yet the file counts as
    // read-only.
    EXPECT_EQ(attributesFromMode(S_IFREG | 0466, "page.htm"), kAttributeArchive | kAttributeReadOnly);
    EXPECT_EQ(attributesFromMode(S_IFREG | 0600, ".profile"), kAttributeArchive | kAttributeHidden);

    // The second argument works as a umask: 0666 without 022 leaves 0644.
    EXPECT_EQ(modeFromAttributes(kAttributeArchive, 022), mode_t(0644));
    EXPECT_EQ(modeFromAttributes(kAttributeNormal, 077), mode_t(0600));
    EXPECT_EQ(modeFromAttributes(kAttributeArchive | kAttributeReadOnly, 022), mode_t(0444));
    EXPECT_EQ(attributeLetters(kAttributeReadOnly | kAttributeArchive), "R---A");
    // 0x17 is 0x01, 0x02, 0x04 and 0x10; the archive bit 0x20 is clear, hence the final dash.
    EXPECT_EQ(attributeLetters(0x17), "RHSD-");
}
