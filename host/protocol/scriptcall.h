#pragma once

#include "dispatch.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace lmf::host {

class ScriptGroup;

// One call of a packaged script's function, as a script address asks for it.
struct ScriptCallRequest
{
    QString scriptName; // the archive entry's name
    QString scriptText; // its decoded text
    QString function;
    QString argument;
};

// Runs a script call and gives its result as text, or nothing when the
// engine, the script, the function or its result fails. Called on a worker
// thread, one request at a time per thread, so it must not touch windows.
using ScriptCall = std::function<std::optional<QString>(const ScriptCallRequest &request)>;

// Makes the `external` object that a script of a script call sees; called on
// the worker thread that runs the script.
using ExternalFactory = std::function<automation::DispatchPtr()>;

// A ScriptCall that runs the script in a new engine of its language
// (VBScript for a ".vbs" name, JScript otherwise) with the named item
// "external" made by `external` (none when it is empty), calls the function
// with the one argument and closes the engine again. The script's run and
// call together are held to scriptTimeLimit(); past it the engine is
// interrupted and the call fails.
// Its calls belong to `group` when one is given (ScriptGroup::stop()
// ends them).
ScriptCall engineScriptCall(ExternalFactory external, std::shared_ptr<ScriptGroup> group = {});

} // namespace lmf::host
