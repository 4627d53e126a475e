#pragma once

#include "contentresponder.h"

#include "dispatch.h"

#include <functional>

namespace lmf::server {

// A ScriptCall that starts a fresh engine for every call (VBScript for
// names ending in ".vbs", JScript otherwise), gives it the named item
// "external" made by `makeExternal` (none when that gives nothing), runs the
// entry's text and calls the function with the argument, asking for text.
// Nothing carries from one call to the next. The archive must outlive it;
// the QCoreApplication object must exist.
ScriptCall engineScriptCall(const archive::ContentArchive &archive,
                            std::function<automation::DispatchPtr()> makeExternal);

} // namespace lmf::server
