#pragma once

#include "dispatch.h"
#include "error.h"

#include <QString>

#include <memory>

namespace lmf::archive {
class ContentArchive;
}
namespace lmf::script {
class ScriptEngine;
}
namespace lmf::host {
class ScriptGroup;
}

namespace lmf::externals {

// One script engine running one packaged script, with its own owner-less
// `Externals` object as the named item "external". Used by LoadScript (the
// engine lives until the program ends), and by the private scheme and the
// loopback server for "/script/" requests (one runner per request, on the
// request's worker thread).
//
// A runner belongs to the thread that started it. Needs the application
// object (the JScript engine does).
class ScriptRunner
{
public:
    ~ScriptRunner();
    ScriptRunner(const ScriptRunner &) = delete;
    ScriptRunner &operator=(const ScriptRunner &) = delete;

    // Starts the engine for `language` ("VBScript" or "JScript", ignoring
    // case) and runs `code` as its global code.
    // The global code is held to the script time limit, in `group` if one
    // is given.
    static automation::Result<std::unique_ptr<ScriptRunner>> start(const QString &code, const QString &language,
                                                                    const QString &sourceName = {},
                                                                    std::shared_ptr<host::ScriptGroup> group = {});
    // The archive entry's text, in the language its name asks for (VBScript
    // for ".vbs", JScript otherwise).
    static automation::Result<std::unique_ptr<ScriptRunner>> startEntry(const archive::ContentArchive &archive,
                                                                         int index);

    // The engine's global object: the loaded script's functions and
    // variables. Each call through it is held to the script time limit
    // (scriptTimeLimit()): past it the engine is interrupted, the call fails
    // with the engine's interrupt error, and the script can be called again.
    automation::DispatchPtr globalObject();
    // Looks `function` up in the global object, calls it as a method with the
    // one text argument and gives its result as text. An error when there is
    // no such function, the call fails, or the result is Null or an array.
    automation::Result<QString> callText(const QString &function, const QString &argument);
    script::ScriptEngine &engine() { return *m_engine; }

    // One script request, start to close: the entry named `scriptName` found
    // in the archive (ignoring case and slash direction), started, `function`
    // called with `argument`. An empty result is returned as such; callers
    // that serve it decide what an empty body means.
    static automation::Result<QString> runRequest(const archive::ContentArchive &archive, const QString &scriptName,
                                                  const QString &function, const QString &argument);

private:
    explicit ScriptRunner(std::unique_ptr<script::ScriptEngine> engine);

    std::shared_ptr<script::ScriptEngine> m_engine;
};

} // namespace lmf::externals
