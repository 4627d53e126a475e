/*
 * Converts between frame names and frame ids and reads style lengths as whole numbers, without
 * keeping any state.
 */
#include "templatemodel.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace lmf::editor {

QString frameIdFromName(const QString &name)
{
    return kFrameIdPrefix + QString(name).replace(QLatin1Char(' '), QLatin1Char('_'));
}

QString frameNameFromId(const QString &id)
{
    // An underscore in the original name comes back as a space: "a_b" returns as "a b".
    return QString(id).remove(kFrameIdPrefix).replace(QLatin1Char('_'), QLatin1Char(' '));
}

bool isFrameId(const QString &id)
{
    return id.contains(kFrameIdPrefix);
}

int pixelValue(const QString &styleText)
{
    if (styleText.isEmpty())
        return 0;
    bool ok = false;
    const double value = styleText.toLower().remove(QStringLiteral("px")).trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return 0;
    constexpr double lo = std::numeric_limits<int>::min();
    constexpr double hi = std::numeric_limits<int>::max();
    // Clamping first keeps the cast defined for values beyond int's range.
    return static_cast<int>(std::nearbyint(std::clamp(value, lo, hi)));
}

} // namespace lmf::editor
