#include "panelplaces.h"

#include <QList>

#include <algorithm>
#include <optional>

namespace lmf::editor::panelPlaces {

namespace {

// The two ways the panels stand together: the frame panel below the text
// panel, or right of it.
enum class Arrangement { Stacked, SideBySide };

QSize groupSize(Arrangement arrangement, const QSize &text, const QSize &frame)
{
    if (arrangement == Arrangement::Stacked)
        return {std::max(text.width(), frame.width()), text.height() + frame.height()};
    return {text.width() + frame.width(), std::max(text.height(), frame.height())};
}

Places arrange(Arrangement arrangement, const QPoint &topLeft, const QSize &text, const QSize &frame)
{
    const QRect textPlace(topLeft, text);
    if (arrangement == Arrangement::Stacked)
        return {textPlace, QRect(QPoint(topLeft.x(), textPlace.bottom() + 1), frame)};
    return {textPlace, QRect(QPoint(textPlace.right() + 1, topLeft.y()), frame)};
}

// `wanted` moved in just as far as it takes a span of `size` to end by
// `high`, but never to start before `low`.
int fitInto(int wanted, int size, int low, int high)
{
    return std::max(low, std::min(wanted, high + 1 - size));
}

// Where a group of `size` stands beside the window on one side, if that
// side of the area holds it.
std::optional<QPoint> beside(int side, const QRect &area, const QRect &window, const QSize &size)
{
    const bool fitsHigh = size.height() <= area.height();
    const bool fitsWide = size.width() <= area.width();
    const int nearTop = fitInto(window.top(), size.height(), area.top(), area.bottom());
    const int nearRight = fitInto(window.right() + 1 - size.width(), size.width(), area.left(), area.right());
    switch (side) {
    case 0: // right
        if (fitsHigh && window.right() + 1 + size.width() <= area.right() + 1 && window.right() + 1 >= area.left())
            return QPoint(window.right() + 1, nearTop);
        break;
    case 1: // left
        if (fitsHigh && window.left() - size.width() >= area.left() && window.left() <= area.right() + 1)
            return QPoint(window.left() - size.width(), nearTop);
        break;
    case 2: // below
        if (fitsWide && window.bottom() + 1 + size.height() <= area.bottom() + 1 && window.bottom() + 1 >= area.top())
            return QPoint(nearRight, window.bottom() + 1);
        break;
    case 3: // above
        if (fitsWide && window.top() - size.height() >= area.top() && window.top() <= area.bottom() + 1)
            return QPoint(nearRight, window.top() - size.height());
        break;
    }
    return std::nullopt;
}

qint64 overlap(const QRect &a, const QRect &b)
{
    const QRect common = a.intersected(b);
    return common.isEmpty() ? 0 : qint64(common.width()) * common.height();
}

bool clearOf(const Places &places, const QRect &area, const QRect &window)
{
    return area.contains(places.text) && area.contains(places.frame) && !places.text.intersects(places.frame)
           && !places.text.intersects(window) && !places.frame.intersects(window);
}

} // namespace

Places firstPlaces(const QRect &area, const QRect &window, const QSize &text, const QSize &frame)
{
    // Beside the window: the usual stack on the right or the left first,
    // then the panels side by side, then above or below it.
    const struct {
        Arrangement arrangement;
        int side;
    } tries[] = {
        {Arrangement::Stacked, 0},    {Arrangement::Stacked, 1},    {Arrangement::SideBySide, 0},
        {Arrangement::SideBySide, 1}, {Arrangement::Stacked, 2},    {Arrangement::SideBySide, 2},
        {Arrangement::Stacked, 3},    {Arrangement::SideBySide, 3},
    };
    for (const auto &attempt : tries) {
        const QSize size = groupSize(attempt.arrangement, text, frame);
        if (const std::optional<QPoint> at = beside(attempt.side, area, window, size))
            return arrange(attempt.arrangement, *at, text, frame);
    }

    // Nothing keeps clear of the window: the arrangement that covers least
    // of it in the area's bottom right corner, far from its title bar. One
    // that the area does not hold is a last resort, with the title bars kept
    // on the area.
    std::optional<Places> best;
    qint64 bestCover = 0;
    bool bestFits = false;
    for (Arrangement arrangement : {Arrangement::Stacked, Arrangement::SideBySide}) {
        const QSize size = groupSize(arrangement, text, frame);
        const bool fits = size.width() <= area.width() && size.height() <= area.height();
        const QPoint corner(fitInto(area.right() + 1 - size.width(), size.width(), area.left(), area.right()),
                            fitInto(area.bottom() + 1 - size.height(), size.height(), area.top(), area.bottom()));
        const Places places = arrange(arrangement, corner, text, frame);
        const qint64 cover = overlap(places.text, window) + overlap(places.frame, window);
        if (!best || (fits && !bestFits) || (fits == bestFits && cover < bestCover)) {
            best = places;
            bestCover = cover;
            bestFits = fits;
        }
    }
    Places places = *best;
    if (!bestFits) {
        // Too small a screen for both: each panel's title bar stays on it.
        for (QRect *place : {&places.text, &places.frame}) {
            place->moveLeft(fitInto(place->left(), place->width(), area.left(), area.right()));
            place->moveTop(fitInto(place->top(), place->height(), area.top(), area.bottom()));
        }
    }
    return places;
}

Places restoredPlaces(const QRect &area, const QRect &window, const Places &saved)
{
    Places kept = saved;
    for (QRect *place : {&kept.text, &kept.frame}) {
        place->moveLeft(fitInto(place->left(), place->width(), area.left(), area.right()));
        place->moveTop(fitInto(place->top(), place->height(), area.top(), area.bottom()));
    }
    if (kept.text.isValid() && kept.frame.isValid() && clearOf(kept, area, window))
        return kept;
    return firstPlaces(area, window, saved.text.size(), saved.frame.size());
}

} // namespace lmf::editor::panelPlaces
