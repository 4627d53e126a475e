#pragma once

#include <QFont>
#include <QRect>

namespace lmf::host {

// Dialog units of a window font, turned into pixels the way dialog
// templates are: the horizontal base unit is the average width of the 52
// letters A-Z and a-z, the vertical one the font's height; x = du × baseX / 4
// and y = du × baseY / 8, rounded to the nearest pixel.
class DialogUnits
{
public:
    explicit DialogUnits(const QFont &font);
    DialogUnits(int baseX, int baseY) : m_baseX(baseX), m_baseY(baseY) {}

    int baseX() const { return m_baseX; }
    int baseY() const { return m_baseY; }
    int x(int du) const;
    int y(int du) const;
    QRect rect(int left, int top, int width, int height) const;

private:
    int m_baseX;
    int m_baseY;
};

// The host window's template (dialog units).
namespace hostTemplate {
inline constexpr int kWidth = 418;
inline constexpr int kHeight = 246;
inline constexpr QRect kStatusLine{0, 235, 418, 11};
inline constexpr QRect kBrowserArea{0, 0, 418, 233};
} // namespace hostTemplate

} // namespace lmf::host
