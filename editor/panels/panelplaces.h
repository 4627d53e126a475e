#pragma once

#include <QRect>
#include <QSize>

// Where the two property panels stand beside the main window. All
// rectangles are outer ones: title bar and border included.
namespace lmf::editor::panelPlaces {

struct Places {
    QRect text;  // the "Font" panel
    QRect frame; // the "Frame Properties" panel
};

// The panels' first places on the screen's available `area`, next to the
// main `window`: the text panel with the frame panel below it, beside the
// window on its right or else on its left where there is room; else one
// beside the other, or above or below the window. Where nothing keeps clear
// of the window (a maximised one) they stand in the area's bottom right
// corner, away from the window's title bar and its buttons. They never
// overlap each other where the area holds both, and stand wholly on the
// area where it holds them (their title bars always do).
Places firstPlaces(const QRect &area, const QRect &window, const QSize &text, const QSize &frame);

// Places kept from an earlier run (their corners, with the panels' present
// sizes): moved in onto `area` as far as they must, then kept when they
// cover neither the window nor each other, else placed anew.
Places restoredPlaces(const QRect &area, const QRect &window, const Places &saved);

} // namespace lmf::editor::panelPlaces
