/*
 * Hands registration on to the VBScript engine, then to the scripting runtime.
 */
#include "scriptsupport.h"

#include "scriptingruntime.h"
#include "vbscriptengine.h"

namespace lmf::externals {

void registerScriptSupport()
{
    vbscript::registerVBScriptEngine();
    scriptingruntime::registerClasses();
}

} // namespace lmf::externals
