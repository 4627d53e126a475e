#pragma once

#include <QString>

namespace lmf::dialogs {

// Turns a Windows common-dialog filter ("Description|*.ext|Other|*.a;*.b") into
// a Qt name filter ("Description (*.ext);;Other (*.a *.b)"). A description's own
// trailing "(...)" is replaced by the patterns, because Qt reads the patterns
// from the parentheses and splits them at spaces only. A text without "|" is
// taken to be a Qt filter already and returned unchanged.
QString toQtFilter(const QString &filter);

// Appends the default extension ("*.tpr", ".tpr" or "tpr") to a chosen path
// whose file name has no extension, as the Windows dialogs do. An empty path
// (cancelled dialog) stays empty.
QString applyDefaultExtension(const QString &path, const QString &defaultExtension);

} // namespace lmf::dialogs
