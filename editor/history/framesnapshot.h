#pragma once

#include "undoentry.h"

#include <QStringList>

namespace lmf::editor {

// The style names `recordFrameSnapshot` reads, each once.
const QStringList &frameSnapshotStyleNames();

// The 17 entries that record an element's whole style before a paste, in the
// order they are recorded; `values` are the element's styles in the order of
// frameSnapshotStyleNames(). The border colour is recorded twice, so taking
// a paste back takes 17 "Undo" commands.
QList<UndoEntry> frameSnapshotEntries(const QString &element, const QStringList &values);

} // namespace lmf::editor
