/*
 * Checks where the text and frame panels are put on a screen relative to the window. firstPlaces
 * works from the screen area, the window and the two panel sizes; restoredPlaces takes places
 * saved earlier and either moves them onto the screen or falls back to what firstPlaces gives. The
 * expected numbers follow from the panel sizes below, so a change to those sizes means working the
 * tables out again.
 */
#include "panelplaces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>

using namespace lmf::editor::panelPlaces;

// GoogleTest finds PrintTo through the argument's namespace, so it has to stand in the one QRect
// lives in. The macros open that namespace when Qt is built with one and expand to nothing
// otherwise.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QRect &r, std::ostream *os)
{
    *os << r.x() << ',' << r.y() << ' ' << r.width() << 'x' << r.height();
}
QT_END_NAMESPACE

namespace {

// The panels as a window manager frames them: a title bar of 22 pixels.
const QSize text(172, 162 + 22);
// With title bars the panels are 184 and 441 high: 625 when stacked, 344 wide when side by side.
const QSize frame(172, 419 + 22);
constexpr int kTitleBar = 22;

bool titleBarOn(const QRect &place, const QRect &area)
{
    return area.contains(QRect(place.topLeft(), QSize(place.width(), kTitleBar)));
}

} // namespace

TEST(PanelPlaces, FirstPlacesKeepClearOfTheWindowWhereTheScreenHasRoom)
{
    struct Case {
        const char *what;
        QRect area;
        QRect window;
        enum { Right, Left, SideRight, Below, Covering } where;
    };
    // Free space decides the case. In the first row the window ends at 1296 and leaves 304 pixels,
    // enough for 172. A screen 600 high cannot stack 625, but 520 free pixels take 344 side by
    // side. On 1024 by 768, 124 beside and 268 below are too little for a panel 172 wide and 441
    // high.
    const Case cases[] = {
        // The window a window manager centres on a 1600-pixel screen.
        {"room on the right", QRect(0, 0, 1600, 870), QRect(304, 60, 992, 700), Case::Right},
        {"window high up: panels moved down onto the screen", QRect(0, 30, 1600, 870), QRect(304, 0, 992, 700),
         Case::Right},
        {"window low: panels end at the screen's foot", QRect(0, 0, 1600, 870), QRect(304, 600, 992, 700),
         Case::Right},
        {"room on the left only", QRect(0, 0, 1600, 870), QRect(400, 60, 1200, 700), Case::Left},
        {"second screen", QRect(1600, 0, 1280, 1024), QRect(1600, 0, 1000, 800), Case::Right},
        {"short wide screen: side by side", QRect(0, 0, 1920, 600), QRect(0, 0, 1400, 600), Case::SideRight},
        {"narrow screen, room below", QRect(0, 0, 1024, 1200), QRect(0, 0, 1000, 500), Case::Below},
        {"narrow screen, no room anywhere", QRect(0, 0, 1024, 768), QRect(0, 0, 900, 500), Case::Covering},
        {"maximised", QRect(0, 0, 1366, 768), QRect(0, 0, 1366, 768), Case::Covering},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Places p = firstPlaces(c.area, c.window, text, frame);
        EXPECT_EQ(p.text.size(), text);
        EXPECT_EQ(p.frame.size(), frame);
        EXPECT_TRUE(c.area.contains(p.text)) << ::testing::PrintToString(p.text);
        EXPECT_TRUE(c.area.contains(p.frame)) << ::testing::PrintToString(p.frame);
        EXPECT_FALSE(p.text.intersects(p.frame));
        const bool covers = p.text.intersects(c.window) || p.frame.intersects(c.window);
        EXPECT_EQ(covers, c.where == Case::Covering);
        switch (c.where) {
        case Case::Right:
            // QRect::right() is the last pixel inside, left + width - 1, so touching without
            // overlap needs the + 1.
            EXPECT_EQ(p.text.left(), c.window.right() + 1);
            EXPECT_EQ(p.frame.top(), p.text.bottom() + 1);
            EXPECT_EQ(p.frame.left(), p.text.left());
            break;
        case Case::Left:
            EXPECT_EQ(p.text.right() + 1, c.window.left());
            EXPECT_EQ(p.frame.top(), p.text.bottom() + 1);
            break;
        case Case::SideRight:
            EXPECT_EQ(p.text.left(), c.window.right() + 1);
            EXPECT_EQ(p.frame.left(), p.text.right() + 1);
            break;
        case Case::Below:
            EXPECT_EQ(p.text.top(), c.window.bottom() + 1);
            break;
        case Case::Covering: {
            // Clear of the window's top strip (title bar, its buttons, the menus).
            const QRect topStrip(c.window.topLeft(), QSize(c.window.width(), 60));
            EXPECT_FALSE(p.text.intersects(topStrip));
            EXPECT_FALSE(p.frame.intersects(topStrip));
            EXPECT_EQ(p.frame.bottom(), c.area.bottom());
            break;
        }
        }
        if (c.where == Case::Right) { // beside the window's top where the screen lets it
            // 625 is both panels stacked. In an area from 0 to 869 the lowest usable top is 245,
            // so a window at 600 gives 245 and one at 60 gives 60. std::clamp needs its low bound
            // not above its high one, so a Right case needs an area at least 625 high.
            EXPECT_EQ(p.text.top(), std::clamp(c.window.top(), c.area.top(), c.area.bottom() + 1 - 625));
        }
    }
}

TEST(PanelPlaces, ATooSmallScreenStillShowsBothTitleBars)
{
    // The frame panel is 441 high and neither area reaches that, so the test asks for the title
    // bars alone.
    for (const QRect area : {QRect(0, 0, 300, 400), QRect(-200, 50, 180, 300)}) {
        SCOPED_TRACE(::testing::PrintToString(area));
        const Places p = firstPlaces(area, area, text, frame);
        EXPECT_TRUE(titleBarOn(p.text, area)) << ::testing::PrintToString(p.text);
        EXPECT_TRUE(titleBarOn(p.frame, area)) << ::testing::PrintToString(p.frame);
    }
}

TEST(PanelPlaces, RestoredPlacesAreKeptOnlyWhereTheyStayClear)
{
    const QRect area(0, 0, 1600, 870);
    const QRect window(304, 60, 992, 700);
    auto at = [](QPoint textAt, QPoint frameAt) { return Places{QRect(textAt, text), QRect(frameAt, frame)}; };
    struct Case {
        const char *what;
        Places saved;
        std::optional<Places> kept; // nothing: placed anew
    };
    // A saved place is moved just far enough: 1500 becomes 1600 - 172 = 1428, still clear of the
    // window's edge at 1296. Overlap with the window or between the panels drops both places: text
    // at 100 reaches down to 283, so a frame at 200 runs into it.
    const Case cases[] = {
        {"clear of everything", at({1300, 100}, {1400, 300}), at({1300, 100}, {1400, 300})},
        {"left of the window", at({10, 10}, {10, 300}), at({10, 10}, {10, 300})},
        {"partly off the screen: moved in", at({1500, 100}, {1500, 300}), at({1428, 100}, {1428, 300})},
        {"title bar above the screen: moved in", at({1300, -20}, {1300, 300}), at({1300, 0}, {1300, 300})},
        // Where a first start under a window manager left them: over the
        // window's top right corner and its close button.
        {"over the window's close button", at({1124, 40}, {1124, 224}), std::nullopt},
        {"over each other", at({1300, 100}, {1300, 200}), std::nullopt},
        {"on a screen that is gone", at({3000, 100}, {3000, 300}), at({1428, 100}, {1428, 300})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Places p = restoredPlaces(area, window, c.saved);
        if (c.kept) {
            EXPECT_EQ(p.text, c.kept->text);
            EXPECT_EQ(p.frame, c.kept->frame);
        } else {
            const Places fresh = firstPlaces(area, window, text, frame);
            EXPECT_EQ(p.text, fresh.text);
            EXPECT_EQ(p.frame, fresh.frame);
            EXPECT_FALSE(p.text.intersects(window) || p.frame.intersects(window) || p.text.intersects(p.frame));
        }
    }
}
