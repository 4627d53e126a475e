#pragma once

#include <QImage>
#include <QPoint>
#include <QString>

#include <vector>

namespace lmf::externals {

// The point list of SetWindowRgn: one point a line (lines end at CR, LF or
// both; empty lines skipped), each "x", any one character, "y", white space
// allowed before each number. Lines that do not give all three are skipped.
std::vector<QPoint> parseRegionPoints(const QString &text);

// The outline of the first shape in a picture: the pixel in the top-left
// corner gives the transparent colour; every pixel of another colour (24-bit
// RGB compared) is shape. The trace starts at the first shape pixel (rows
// from the top, each from the left) and walks its neighbours clockwise,
// starting two directions left of the last step, until it is back at the
// start; the list then ends with the start point again. Empty when there is
// no shape pixel, or when the trace gets stuck (a single pixel).
std::vector<QPoint> traceOutline(const QImage &image);

// Drops every point (second to second-to-last) that lies in the middle of a
// straight horizontal or vertical run; the first and last points stay.
void simplifyOutline(std::vector<QPoint> &points);

} // namespace lmf::externals
