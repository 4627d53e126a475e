#pragma once

#include "undoentry.h"

#include <QStringList>

namespace lmf::editor {

// `copiedStyle`: the editor's private clipboard, the look of one element.
// Nothing goes to the system clipboard; it lives as long as the main window,
// across projects.
class Clipboard
{
public:
    // The style names "Copy" reads, in order (width first, overflow last).
    static const QStringList &copiedStyleNames();

    // Empties every value (the state before the first "Copy").
    void clear();
    // Fills the values from the element's styles, given in the order of
    // copiedStyleNames(). Lengths become whole numbers of pixels (an empty
    // length gives 0); a length that is no number of pixels ("auto", "50%")
    // is kept as its text, so pasting writes it back as it was.
    void copy(const QStringList &styles);
    // The copied value of one style name (any letter case); an empty text
    // when nothing was copied.
    QVariant value(const QString &styleName) const;

    // What "Paste" (or with `withPlaceAndSize`, "Paste Special") writes, in
    // order. The page body takes only its ten page-wide properties; a frame
    // takes fourteen, and with place and size first width, height, top and
    // left. An empty copied value is written as the empty text, which clears
    // the property.
    StyleWrites pasteWrites(bool withPlaceAndSize, bool ontoBody) const;

private:
    QList<QVariant> m_values; // in the order of copiedStyleNames(); empty before "Copy"
};

} // namespace lmf::editor
