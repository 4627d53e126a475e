/*
 * Checks point-list parsing, outline tracing and icon selection on inputs built in memory, so no
 * window or file is needed. Outlines are checked in two stages, first as traced and then after
 * simplifyOutline() has changed the same list in place. Icon tests either write a bare directory
 * by hand or let iconFile() join several images into one file, which then goes through
 * pickTrayIconEntry() and decodeIconEntry(). The table tests print the row's name when a
 * comparison fails.
 */
#include "iconfile.h"
#include "windowshape.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <vector>

using namespace lmf::externals;

namespace {

using Points = std::vector<QPoint>;

TEST(RegionPoints, ReadsOnePointPerLine)
{
    struct Case
    {
        const char *name;
        QString text;
        Points expected;
    };
    // In "  5; -7" the semicolon is the separator and the blank after it is skipped. In "1 ,2" the
    // blank itself is taken as the separator, so the second number would have to start at the
    // comma and the line is dropped.
    const Case cases[] = {
        {"triangle CR LF", QStringLiteral("0,0\r\n100,0\r\n100,100"), {{0, 0}, {100, 0}, {100, 100}}},
        {"LF and CR alone", QStringLiteral("1,2\n3,4\r5,6"), {{1, 2}, {3, 4}, {5, 6}}},
        {"white space before numbers, any separator", QStringLiteral("  5; -7\n8 9"), {{5, -7}, {8, 9}}},
        {"empty and broken lines skipped", QStringLiteral("\n\nx,1\n3,\n4,4\n7\n"), {{4, 4}}},
        {"space after the separator's place breaks the line", QStringLiteral("1 ,2"), {}},
        {"nothing", QString(), {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(parseRegionPoints(c.text), c.expected) << c.name;
}

// Blobs must leave pixel (0, 0) uncovered, because traceOutline() takes the transparent colour
// from there. QRect's right() and bottom() are inclusive, hence the <= in the loops: QRect(1, 1,
// 3, 3) paints columns and rows 1 to 3.
QImage picture(int width, int height, const std::vector<QRect> &blobs)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(255, 0, 255));
    for (const QRect &r : blobs) {
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                image.setPixel(x, y, qRgb(0, 0, 0));
    }
    return image;
}

TEST(Outline, TracesTheFirstShapeAndSimplifies)
{
    struct Case
    {
        const char *name;
        QImage image;
        Points traced;
        Points simplified;
    };
    // The eight border pixels of a 3x3 blob plus the repeated start; the centre (2, 2) is never
    // visited. Simplifying drops the four mid-edge points.
    const Points square3 = {{1, 1}, {2, 1}, {3, 1}, {3, 2}, {3, 3}, {2, 3}, {1, 3}, {1, 2}, {1, 1}};
    const Points corners3 = {{1, 1}, {3, 1}, {3, 3}, {1, 3}, {1, 1}};
    // A two-pixel column is walked down and back, giving (1,0), (1,1), (1,0). All three share x =
    // 1, so simplifying removes the middle one and leaves two equal points. The diagonal pair
    // shares neither x nor y and stays whole.
    const Case cases[] = {
        {"one blob", picture(6, 6, {QRect(1, 1, 3, 3)}), square3, corners3},
        {"second blob ignored", picture(9, 9, {QRect(1, 1, 3, 3), QRect(6, 6, 2, 2)}), square3, corners3},
        {"2x2 blob keeps its corners", picture(5, 5, {QRect(1, 1, 2, 2)}),
         {{1, 1}, {2, 1}, {2, 2}, {1, 2}, {1, 1}}, {{1, 1}, {2, 1}, {2, 2}, {1, 2}, {1, 1}}},
        {"diagonal pair", picture(4, 4, {QRect(1, 1, 1, 1), QRect(2, 2, 1, 1)}),
         {{1, 1}, {2, 2}, {1, 1}}, {{1, 1}, {2, 2}, {1, 1}}},
        {"one pixel has no outline", picture(5, 5, {QRect(2, 2, 1, 1)}), {}, {}},
        {"no shape at all", picture(5, 5, {}), {}, {}},
        {"shape touching the border", picture(2, 2, {QRect(1, 0, 1, 2)}),
         {{1, 0}, {1, 1}, {1, 0}}, {{1, 0}, {1, 0}}},
    };
    for (const Case &c : cases) {
        Points traced = traceOutline(c.image);
        EXPECT_EQ(traced, c.traced) << c.name;
        simplifyOutline(traced);
        EXPECT_EQ(traced, c.simplified) << c.name;
    }
}

TEST(Outline, ComparesColourWithoutAlpha)
{
    QImage image(3, 3, QImage::Format_ARGB32);
    image.fill(qRgba(10, 20, 30, 255));
    image.setPixel(1, 1, qRgba(10, 20, 30, 0)); // same colour, other alpha: not shape
    EXPECT_TRUE(traceOutline(image).empty());
}

// An icon file with one entry per image, each stored as Qt writes a single icon.
QByteArray iconFile(const std::vector<QImage> &images, const std::vector<uint8_t> &widthBytes)
{
    // widthBytes needs one value per image. It changes only the directory, not the stored
    // pictures.
    std::vector<QByteArray> singles;
    for (const QImage &image : images) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        EXPECT_TRUE(image.save(&buffer, "ICO"));
        singles.push_back(bytes);
    }
    // The explicit length is needed because the literal starts with a zero byte, which would
    // otherwise end the string at once.
    QByteArray file("\0\0\1\0", 4);
    // The count is a little-endian 16-bit number whose high byte is fixed at zero, so this helper
    // can describe at most 255 images.
    file.append(char(images.size()));
    file.append('\0');
    // Image data starts after the 6-byte header and all 16-byte entries: with two images at 6 + 32
    // = 38.
    uint32_t offset = uint32_t(6 + 16 * images.size());
    QByteArray data;
    for (size_t i = 0; i < singles.size(); ++i) {
        // A single-image file is 6 bytes of header, 16 of entry, then the image from byte 22. The
        // entry is reused with only its width and offset replaced.
        QByteArray entry = singles[i].mid(6, 16);
        entry[0] = char(widthBytes[i]);
        const uint32_t size = uint32_t(singles[i].size() - 22);
        // The offset is stored low byte first, so 38 becomes 26 00 00 00 in hex. It must be
        // written before offset advances to the next image.
        for (int b = 0; b < 4; ++b)
            entry[12 + b] = char((offset >> (8 * b)) & 0xFF);
        file.append(entry);
        data.append(singles[i].mid(22, qsizetype(size)));
        offset += size;
    }
    return file + data;
}

// The span borrows the array's memory, so the array must outlive it and stay unchanged while the
// span is in use.
std::span<const uint8_t> bytesOf(const QByteArray &bytes)
{
    return {reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size())};
}

TEST(TrayIcon, PicksFirstSixteenThenFirstThirtyTwo)
{
    struct Case
    {
        const char *name;
        std::vector<uint8_t> widths;
        int expected;
    };
    // A 16 wins even when a 32 comes earlier. With {48, 32, 32} there is no 16, so the first 32,
    // index 1, is taken.
    const Case cases[] = {
        {"16 after 32", {32, 16}, 1},
        {"first of two 16s", {16, 16}, 0},
        {"32 when no 16", {48, 32, 32}, 1},
        {"neither", {48, 64}, -1},
        {"0 means 256", {0}, -1},
    };
    for (const Case &c : cases) {
        // Only a directory is built, with sizes and offsets left at zero, so the choice must rest
        // on the width bytes alone.
        QByteArray file("\0\0\1\0", 4);
        file.append(char(c.widths.size()));
        file.append('\0');
        for (uint8_t w : c.widths) {
            QByteArray entry(16, '\0');
            entry[0] = char(w);
            file.append(entry);
        }
        EXPECT_EQ(pickTrayIconEntry(bytesOf(file)), c.expected) << c.name;
    }
}

TEST(TrayIcon, RejectsDamagedDirectories)
{
    const QByteArray notIcon("\0\0\2\0\1\0", 6); // a cursor file
    EXPECT_EQ(pickTrayIconEntry(bytesOf(notIcon)), -1);
    QByteArray truncated("\0\0\1\0\5\0", 6); // claims 5 entries, holds 1
    QByteArray entry(16, '\0');
    entry[0] = 32;
    truncated.append(entry);
    // The one entry that is really there can still be picked, although the count claims five.
    EXPECT_EQ(pickTrayIconEntry(bytesOf(truncated)), 0);
    EXPECT_TRUE(decodeIconEntry(bytesOf(truncated), 0).isNull()); // its image lies outside the file
    // Index 3 is below the claimed count but past the bytes present, so the count alone cannot be
    // the limit.
    EXPECT_TRUE(decodeIconEntry(bytesOf(truncated), 3).isNull());
    EXPECT_EQ(pickTrayIconEntry({}), -1);
}

TEST(TrayIcon, DecodesTheChosenImage)
{
    QImage big(32, 32, QImage::Format_ARGB32);
    big.fill(Qt::red);
    QImage small(16, 16, QImage::Format_ARGB32);
    small.fill(Qt::blue);
    // Size and colour both differ between the two images, so the checks below show which one was
    // decoded.
    const QByteArray file = iconFile({big, small}, {32, 16});
    const int chosen = pickTrayIconEntry(bytesOf(file));
    ASSERT_EQ(chosen, 1);
    const QImage image = decodeIconEntry(bytesOf(file), chosen);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(16, 16));
    EXPECT_EQ(QColor(image.pixel(8, 8)), QColor(Qt::blue));
}

} // namespace
