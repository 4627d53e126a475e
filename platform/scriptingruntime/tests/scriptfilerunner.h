#pragma once

// Runs a VBScript test script and compares what it echoes with its
// "' expect: TEXT" comments, or its failure with "' expect error: N".
//
// Every script gets two named items:
//   WScript.Echo a, b, ...   one output line, the values joined by a space
//   Test.Dir                 a fresh temporary folder (no trailing "/"),
//                            removed after the script; $TMPDIR is its
//                            "tmp" sub-folder while the script runs
//   Test.Symlink target, link   makes a symbolic link (for link cases)
//   Test.Bytes(path)         the file's bytes as text, CR shown as "\r",
//                            LF as "\n" and bytes that are not UTF-8 as
//                            "\xNN", to check what was written exactly
//   Test.Fifo path           makes a named pipe
//   Test.Sparse path, size   makes a file of size bytes that takes no room
//   Test.WriteLatin1 path, t writes t as Latin-1 bytes
//   Test.SetTmpDir path      sets $TMPDIR for the rest of the script
// Test.Echo lines can be added by the caller (e.g. dialogs a script opened)
// through `output`.

#include "dispatch.h"
#include "scriptexpect.h"

#include <QStringList>

#include <functional>

namespace lmf::scriptingruntime::test {

using lmf::test::ScriptFile;
// The *.vbs files of a folder, in name order.
using lmf::test::scriptFiles;

// Runs one script; gtest failures are reported for every difference.
// `setUp` may add named items; it is called with the engine's addNamedItem,
// the output lines the script produces and the script's temporary folder.
using NamedItemAdder = std::function<void(const QString &name, automation::DispatchPtr object)>;
void runScriptFile(const ScriptFile &file,
                   const std::function<void(const NamedItemAdder &add, QStringList &output, const QString &dir)> &setUp = {});

} // namespace lmf::scriptingruntime::test
