#include "styleaccess.h"

#include "document.h"

namespace lmf::editor {

QStringList readStyles(browser::Document &document, const QString &id, const QStringList &names)
{
    if (!id.isEmpty()) {
        for (const browser::ElementSnapshot &row : document.snapshot(names, id)) {
            if (row.id == id)
                return row.styles;
        }
    }
    // Another letter case than the markup's, or an element that is missing
    // (which throws): ask the element itself.
    const browser::Element element = document.element(id);
    QStringList values;
    values.reserve(names.size());
    for (const QString &name : names)
        values.append(element.style(name));
    return values;
}

void writeStyles(browser::Document &document, const QString &id, const StyleWrites &writes)
{
    if (!writes.isEmpty())
        document.element(id).setStyles(writes);
}

} // namespace lmf::editor
