#pragma once

#include <QStringList>

#include <ostream>

namespace lmf::regsvr {

// Runs the command with its arguments (without the program name): prints
// what happened and returns the exit code: 0 done, 1 the library's function
// failed or could not be called, 2 bad usage.
int run(const QStringList &args, std::ostream &out, std::ostream &err);

} // namespace lmf::regsvr
