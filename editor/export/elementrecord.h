#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace lmf::browser {
class Document;
}

namespace lmf::editor {

// One element of the template document as the export sees it: its id and the
// inline style values the package generators use, exactly as the document
// layer reports them ("20px", "#ff8800", "url(/pics/sky.jpg)", zIndex "0").
// The generators take lists of these, so their text building runs on plain
// data; readElementRecords() fills them from the live page in one round trip.
struct ElementRecord {
    QString id;
    QString left;
    QString top;
    QString width;
    QString height;
    QString padding;
    QString border; // the border shorthand as the style object composes it
    QString backgroundColor;
    QString backgroundImage;
    QString zIndex;
    QString visibility;
    QString overflow;
    QString fontFamily;
    QString fontSize;
    QString fontStyle;
    QString fontWeight;
    QString color;
    QString textAlign;
};

// The style names read for every element, in the order readElementRecords()
// asks the document for them.
const QStringList &exportStyleNames();

// Every element of the document that has an id, in document order, with the
// styles above: one bulk read of the page. Throws browser::DocumentError when
// the page cannot be read.
QList<ElementRecord> readElementRecords(browser::Document &document);

// The element with this id, found the way the document finds elements by id:
// an exact match first, otherwise the first whose id matches ignoring letter
// case. Null when there is none.
const ElementRecord *findRecord(const QList<ElementRecord> &records, const QString &id);

// As findRecord(), but a missing element throws ExportError.
const ElementRecord &needRecord(const QList<ElementRecord> &records, const QString &id);

// The frames (elements whose id contains "frame#"), in document order.
QList<const ElementRecord *> frameRecords(const QList<ElementRecord> &records);

} // namespace lmf::editor
