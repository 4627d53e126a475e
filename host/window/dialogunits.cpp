/*
 * Measures a font once for its base units, then scales dialog units to pixels in 64-bit
 * arithmetic.
 */
#include "dialogunits.h"

#include <QFontMetrics>

namespace lmf::host {

namespace {

int mulDivRound(int value, int numerator, int denominator)
{
    const long long product = static_cast<long long>(value) * numerator;
    const long long half = denominator / 2;
    // Halves round away from zero: 3 × 6 / 4 gives 5, and -3 × 6 / 4 gives -5.
    return static_cast<int>(product >= 0 ? (product + half) / denominator : (product - half) / denominator);
}

} // namespace

DialogUnits::DialogUnits(const QFont &font)
{
    const QFontMetrics metrics(font);
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // A 26th of the width is twice the average letter: 390 pixels give 15, rounded up to 8.
    m_baseX = (metrics.horizontalAdvance(letters) / 26 + 1) / 2;
    m_baseY = metrics.height();
    if (m_baseX < 1)
        m_baseX = 1;
    if (m_baseY < 1)
        m_baseY = 1;
}

int DialogUnits::x(int du) const
{
    return mulDivRound(du, m_baseX, 4);
}

int DialogUnits::y(int du) const
{
    return mulDivRound(du, m_baseY, 8);
}

QRect DialogUnits::rect(int left, int top, int width, int height) const
{
    // Edges are scaled, not sizes, so rectangles that touch in dialog units touch in pixels.
    const int l = x(left);
    const int t = y(top);
    return QRect(l, t, x(left + width) - l, y(top + height) - t);
}

} // namespace lmf::host
