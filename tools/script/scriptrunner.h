#pragma once

#include <QStringList>

#include <iosfwd>

namespace lmf::scriptrunner {

// Exit codes of corvalin_script.
enum ExitCode : int {
    ExitOk = 0,
    ExitScriptError = 1, // parse or run-time error, or a result with no text
    ExitUsage = 2,       // bad command line, missing file, unknown function, no engine
    ExitTimeout = 3,     // stopped by the time limit
};

// Without --timeout a script stops after this many seconds; "--timeout 0"
// sets no limit. A script still running this long after the interrupt (it
// caught it, or sits where the engine does not look) ends the process.
inline constexpr double kDefaultTimeoutSeconds = 60;
inline constexpr double kTimeoutGraceSeconds = 2;

// The stack of the thread that runs a script: room for the engines' depth
// limits (VBScript's call depth, JScript's own checks) with native code
// below, so deep recursion ends in the engine's error, never in a crash.
inline constexpr unsigned kScriptStackBytes = 64u << 20;

// corvalin_script with the arguments after the program name:
//   [--timeout SECONDS] FILE [FUNCTION [ARGUMENT]]
// Calls only functions the script itself defines (never a built-in such as
// eval or Function). Runs FILE's global code in the engine the host would pick for its name
// ("VBScript" for ".vbs", ignoring case; JScript otherwise), with the named
// item "external"; then calls FUNCTION with one text argument (the empty text
// when none is given) and writes its result as text and a line end to `out`.
// Errors go to `err` as "FILE(LINE): DESCRIPTION". Text is written as UTF-8.
// Needs the QCoreApplication object (the JScript engine does). Returns the
// exit code.
int runTool(const QStringList &args, std::ostream &out, std::ostream &err);

} // namespace lmf::scriptrunner
