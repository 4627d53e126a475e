/*
 * Turns a saved undo entry into the style writes that reverse it, plus the panel refresh that
 * should follow. The function only computes this plan from the entry's action name and touches no
 * element itself. An action added to undoActions needs a branch here, or undoing it writes
 * nothing.
 */
#include "undorestore.h"

namespace lmf::editor {

UndoRestore undoRestore(const UndoEntry &e)
{
    using namespace undoActions;
    const QString &a = e.action;
    // For kinds that save one value; the entry's secondValue is ignored, so its -1 filler never
    // reaches a style.
    auto one = [&](const char *style, UndoRefresh refresh) {
        return UndoRestore{{{QLatin1String(style), e.firstValue}}, refresh};
    };
    auto two = [&](const char *first, const char *second, UndoRefresh refresh) {
        return UndoRestore{{{QLatin1String(first), e.firstValue}, {QLatin1String(second), e.secondValue}}, refresh};
    };
    if (a == dimensions)
        return two("Width", "Height", UndoRefresh::Dimensions);
    if (a == move)
        return two("Left", "Top", UndoRefresh::Position);
    if (a == borderWidth)
        return one("BorderWidth", UndoRefresh::BorderWidth);
    if (a == backgroundImage)
        return one("backgroundimage", UndoRefresh::BackgroundImage);
    if (a == borderColor)
        return one("borderColor", UndoRefresh::BorderColour);
    if (a == backgroundColor)
        return one("backgroundColor", UndoRefresh::BackgroundColour);
    // Both background styles were saved, so the colour comes back from firstValue and the image
    // from secondValue.
    if (a == transparency)
        return two("backgroundColor", "backgroundimage", UndoRefresh::Transparency);
    if (a == visibility)
        return one("visibility", UndoRefresh::Visibility);
    if (a == zOrder)
        return one("zindex", UndoRefresh::Order);
    if (a == fontStyle)
        return two("fontweight", "fontstyle", UndoRefresh::Nothing);
    if (a == font)
        return one("fontFamily", UndoRefresh::BothPanels);
    if (a == fontColor)
        return one("Color", UndoRefresh::FontColour);
    if (a == fontSize)
        return one("FontSize", UndoRefresh::BothPanels);
    if (a == align)
        return one("textAlign", UndoRefresh::BothPanels);
    if (a == underline)
        return one("textDecoration", UndoRefresh::BothPanels);
    if (a == padding)
        return one("padding", UndoRefresh::BothPanels);
    // The history's marker row, whose action is empty, also ends here.
    return {};
}

} // namespace lmf::editor
