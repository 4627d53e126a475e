#pragma once

#include <QStringList>

namespace lmf::editor {

// The project path of the editor's command line, from the arguments after
// the program name as QApplication leaves them (its own options taken out).
// The engine's switches ("--disable-gpu", "--remote-debugging-port=9222",
// everything after "--webEngineArgs") are no part of it. A path with spaces
// may come quoted or split into several arguments; the caller trims and
// unquotes the joined text.
QString projectPathFromArguments(const QStringList &arguments);

} // namespace lmf::editor
