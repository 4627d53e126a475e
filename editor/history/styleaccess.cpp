/*
 * Reads and writes the styles of one element found by its id. A read first asks for a snapshot,
 * which brings the values together, and falls back to the element itself, style by style, when no
 * row has exactly this id.
 */
#include "styleaccess.h"

#include "document.h"

namespace lmf::editor {

namespace {

StylesAndMarkup read(browser::Document &document, const QString &id, const QStringList &names, bool withMarkup)
{
    // An empty id goes straight to the element lookup.
    if (!id.isEmpty()) {
        for (const browser::ElementSnapshot &row : document.snapshot(names, id, withMarkup)) {
            if (row.id == id)
                return {row.styles, row.innerHtml};
        }
    }
    // Another letter case than the markup's, or an element that is missing
    // (which throws): ask the element itself.
    const browser::Element element = document.element(id);
    StylesAndMarkup result;
    result.styles.reserve(names.size());
    for (const QString &name : names)
        result.styles.append(element.style(name));
    if (withMarkup)
        result.innerHtml = element.innerHTML();
    return result;
}

} // namespace

QStringList readStyles(browser::Document &document, const QString &id, const QStringList &names)
{
    return read(document, id, names, false).styles;
}

StylesAndMarkup readStylesAndMarkup(browser::Document &document, const QString &id, const QStringList &names)
{
    return read(document, id, names, true);
}

void writeStyles(browser::Document &document, const QString &id, const StyleWrites &writes)
{
    // With nothing to write the element is not looked up, so a missing one goes unreported.
    if (!writes.isEmpty())
        document.element(id).setStyles(writes);
}

} // namespace lmf::editor
