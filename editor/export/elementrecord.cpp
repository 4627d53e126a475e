/*
 * Turns a bulk style snapshot of the page into plain records and finds records by id. One table
 * pairs each style name with a record member; both the list of names sent to the document and the
 * loop that stores the answers follow it, so a value's position alone tells where it belongs. The
 * lookups return pointers and references into the caller's list, which must outlive them and stay
 * unchanged while they are in use.
 */
#include "elementrecord.h"

#include "document.h"
#include "exporterror.h"
#include "templatemodel.h"

namespace lmf::editor {

namespace {

// Each style name with the member it fills; the order is the snapshot's.
struct StyleField {
    const char *name;
    QString ElementRecord::*member;
};

// A further style needs a member in ElementRecord and one row here; the request and the copying
// then pick it up by themselves.
constexpr StyleField kFields[] = {
    {"left", &ElementRecord::left},
    {"top", &ElementRecord::top},
    {"width", &ElementRecord::width},
    {"height", &ElementRecord::height},
    {"padding", &ElementRecord::padding},
    {"border", &ElementRecord::border},
    {"backgroundColor", &ElementRecord::backgroundColor},
    {"backgroundImage", &ElementRecord::backgroundImage},
    {"zIndex", &ElementRecord::zIndex},
    {"visibility", &ElementRecord::visibility},
    {"overflow", &ElementRecord::overflow},
    {"fontFamily", &ElementRecord::fontFamily},
    {"fontSize", &ElementRecord::fontSize},
    {"fontStyle", &ElementRecord::fontStyle},
    {"fontWeight", &ElementRecord::fontWeight},
    {"color", &ElementRecord::color},
    {"textAlign", &ElementRecord::textAlign},
};

} // namespace

const QStringList &exportStyleNames()
{
    // Built on the first call and shared afterwards, so the returned reference stays valid.
    static const QStringList names = [] {
        QStringList list;
        for (const StyleField &field : kFields)
            list.append(QLatin1String(field.name));
        return list;
    }();
    return names;
}

QList<ElementRecord> readElementRecords(browser::Document &document)
{
    const QList<browser::ElementSnapshot> rows = document.snapshot(exportStyleNames());
    QList<ElementRecord> records;
    for (const browser::ElementSnapshot &row : rows) {
        if (row.id.isEmpty())
            continue;
        ElementRecord record;
        record.id = row.id;
        // Index i means the same style on both sides: value 2 of the row goes to width.
        for (qsizetype i = 0; i < qsizetype(std::size(kFields)); ++i)
            record.*(kFields[i].member) = row.styles.value(i);
        records.append(std::move(record));
    }
    return records;
}

const ElementRecord *findRecord(const QList<ElementRecord> &records, const QString &id)
{
    if (id.isEmpty())
        return nullptr;
    // Two passes, so an exact match further down wins over an earlier one that differs in case:
    // with "Frame#A" before "frame#a", asking for "frame#a" gives the second.
    for (const ElementRecord &record : records) {
        if (record.id == id)
            return &record;
    }
    for (const ElementRecord &record : records) {
        if (record.id.compare(id, Qt::CaseInsensitive) == 0)
            return &record;
    }
    return nullptr;
}

const ElementRecord &needRecord(const QList<ElementRecord> &records, const QString &id)
{
    const ElementRecord *record = findRecord(records, id);
    if (!record)
        throw ExportError(QStringLiteral("The document has no element ") + id);
    return *record;
}

QList<const ElementRecord *> frameRecords(const QList<ElementRecord> &records)
{
    QList<const ElementRecord *> frames;
    for (const ElementRecord &record : records) {
        if (isFrameId(record.id))
            frames.append(&record);
    }
    return frames;
}

} // namespace lmf::editor
