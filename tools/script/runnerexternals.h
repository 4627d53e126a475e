#pragma once

#include "dispatch.h"

namespace lmf::scriptrunner {

// The named item "external" for one script engine of the runner: the host's
// own script object without an owner window, so every member that needs no
// window works here as in the host (window members report failure, and
// archive members too, since a script file comes without its archive).
automation::DispatchPtr createRunnerExternal();

} // namespace lmf::scriptrunner
