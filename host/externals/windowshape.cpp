/*
 * Makes point lists from two sources: text with one point a line, and the border of a shape in a
 * picture, which can then be thinned to its corners. The functions work only on their arguments
 * and share no changing state. Tracing rests on the clockwise order of kSteps: directionOf() turns
 * the last step into an index there, and the next search starts from a place relative to it.
 */
#include "windowshape.h"

#include <QRegularExpression>

#include <array>
#include <optional>

namespace lmf::externals {

namespace {

// Skips white space, then reads an optionally signed decimal integer.
std::optional<int> readInt(QStringView line, qsizetype &pos)
{
    while (pos < line.size() && line[pos].isSpace())
        ++pos;
    qsizetype start = pos;
    if (pos < line.size() && (line[pos] == u'-' || line[pos] == u'+'))
        ++pos;
    const qsizetype digits = pos;
    // Clamping after each digit keeps the next multiplication far inside long long, however many
    // digits follow. 9999999999 ends as 2147483647, or -2147483647 with a minus, and both fit an
    // int.
    long long value = 0;
    while (pos < line.size() && line[pos] >= u'0' && line[pos] <= u'9') {
        value = value * 10 + (line[pos].unicode() - u'0');
        if (value > 0x7fffffffLL)
            value = 0x7fffffffLL; // clamp: coordinates past this are nonsense anyway
        ++pos;
    }
    // A sign without digits is no number. pos goes back to the sign but stays past the white
    // space.
    if (pos == digits) {
        pos = start;
        return std::nullopt;
    }
    return int(line[start] == u'-' ? -value : value);
}

// Clockwise from up-right, y growing downwards.
constexpr std::array<QPoint, 8> kSteps = {QPoint(1, -1), QPoint(1, 0),  QPoint(1, 1),   QPoint(0, 1),
                                          QPoint(-1, 1), QPoint(-1, 0), QPoint(-1, -1), QPoint(0, -1)};

// Each axis is cut to -1, 0 or 1 so that the difference matches a kSteps entry: (1,1) to (1,2)
// gives (0,1), index 3. Equal points match none and fall back to 1, right.
int directionOf(QPoint from, QPoint to)
{
    const QPoint d(to.x() > from.x() ? 1 : (to.x() < from.x() ? -1 : 0),
                   to.y() > from.y() ? 1 : (to.y() < from.y() ? -1 : 0));
    for (int i = 0; i < 8; ++i) {
        if (kSteps[i] == d)
            return i;
    }
    return 1;
}

} // namespace

std::vector<QPoint> parseRegionPoints(const QString &text)
{
    std::vector<QPoint> points;
    const auto lines = QStringView(text).split(QRegularExpression(QStringLiteral("[\r\n]")), Qt::SkipEmptyParts);
    for (QStringView line : lines) {
        qsizetype pos = 0;
        const auto x = readInt(line, pos);
        // At least one character must remain to serve as the separator. Text after the second
        // number is ignored.
        if (!x || pos >= line.size())
            continue;
        ++pos; // any one character between the numbers
        const auto y = readInt(line, pos);
        if (!y)
            continue;
        points.emplace_back(*x, *y);
    }
    return points;
}

std::vector<QPoint> traceOutline(const QImage &picture)
{
    if (picture.isNull())
        return {};
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    const int width = image.width();
    const int height = image.height();
    // The mask removes the alpha byte here and in isShape, so the two values compare by colour
    // alone.
    const QRgb transparent = image.pixel(0, 0) & 0xFFFFFF;
    // The bounds are tested before the pixel is read, so the walk may ask for neighbours outside
    // the picture; they count as background.
    auto isShape = [&](QPoint p) {
        return p.x() >= 0 && p.y() >= 0 && p.x() < width && p.y() < height
            && (image.pixel(p) & 0xFFFFFF) != transparent;
    };

    std::optional<QPoint> first;
    for (int y = 0; y < height && !first; ++y) {
        for (int x = 0; x < width; ++x) {
            if (isShape(QPoint(x, y))) {
                first = QPoint(x, y);
                break;
            }
        }
    }
    if (!first)
        return {};

    std::vector<QPoint> points{*first};
    // A boundary walk visits each pixel from at most 8 sides; a longer walk
    // means it will never come back, and the picture gets no outline.
    const qint64 maxSteps = qint64(width) * height * 8 + 8;
    for (qint64 step = 0; step < maxSteps; ++step) {
        const QPoint last = points.back();
        // The first step has no predecessor and is treated as if the walk had arrived moving
        // right, in line with the row scan.
        const int d = points.size() < 2 ? 1 : directionOf(points[points.size() - 2], last);
        std::optional<QPoint> next;
        for (int k = 0; k < 8; ++k) {
            // Adding 8 keeps the remainder from going negative when d is 0 or 1. After a step
            // right (d = 1) the order is 7, 0, 1, 2, 3: up, up-right, right, down-right, down. At
            // the top-right corner of a square the first four are background and the walk turns
            // down.
            const QPoint candidate = last + kSteps[(d - 2 + 8 + k) % 8];
            if (isShape(candidate)) {
                next = candidate;
                break;
            }
        }
        // This can happen only at the first pixel, since later ones have at least the pixel they
        // were reached from as a neighbour.
        if (!next)
            return {};
        points.push_back(*next);
        if (*next == *first)
            return points;
    }
    return {};
}

void simplifyOutline(std::vector<QPoint> &points)
{
    size_t i = 1;
    while (points.size() >= 3 && i + 1 < points.size()) {
        const QPoint &prev = points[i - 1];
        const QPoint &here = points[i];
        const QPoint &next = points[i + 1];
        const bool vertical = prev.x() == here.x() && next.x() == here.x();
        const bool horizontal = prev.y() == here.y() && next.y() == here.y();
        // After an erase i stays put, so the point that moved up is tested against the same prev
        // and a run of any length shrinks to its ends.
        if (vertical || horizontal)
            points.erase(points.begin() + qsizetype(i));
        else
            ++i;
    }
}

} // namespace lmf::externals
