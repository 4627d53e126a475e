#pragma once

#include "undoentry.h"

#include <QStringList>

namespace lmf::browser {
class Document;
}

namespace lmf::editor {

// Reads several style values of one element in one round trip where it can;
// the element is found by id ignoring letter case. Throws
// browser::DocumentError when no element bears the id.
QStringList readStyles(browser::Document &document, const QString &id, const QStringList &names);

// The same, with the element's inner markup.
struct StylesAndMarkup {
    QStringList styles;
    QString innerHtml;
};
StylesAndMarkup readStylesAndMarkup(browser::Document &document, const QString &id, const QStringList &names);

// Writes the values in order onto the element (one round trip).
void writeStyles(browser::Document &document, const QString &id, const StyleWrites &writes);

} // namespace lmf::editor
