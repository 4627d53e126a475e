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

// The local path of a project named on the command line (already trimmed
// and unquoted). File managers and launchers may hand over a "file:" URL:
// its path is percent-decoded ("file:///w/my%20tour.tpr" is "/w/my
// tour.tpr"); only the local host or none is accepted. Any other URL
// ("http://...", "sftp://...") names no local file: the result is empty and
// `error` says why. Other text is a path and comes back unchanged.
QString localProjectPath(const QString &text, QString *error);

} // namespace lmf::editor
