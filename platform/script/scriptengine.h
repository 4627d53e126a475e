#pragma once

#include "dispatch.h"
#include "error.h"
#include "variant.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>
#include <memory>
#include <span>

namespace lmf::script {

using automation::DispatchPtr;
using automation::Error;
using automation::Result;
using automation::Variant;

// Script text parsed once, so that engines of its language can run it
// without parsing it again: nothing changes it after compile(), and engines
// on several threads may run it at the same time.
class CompiledScript
{
public:
    virtual ~CompiledScript();
};
using CompiledScriptPtr = std::shared_ptr<const CompiledScript>;

// One script engine running one script: the Active Scripting engine of the
// platform, for every language ("JScript", "VBScript").
//
// Life cycle, as a host uses it:
//   auto engine = createEngine("JScript");      // nullptr: unknown language
//   engine->addNamedItem("external", externals); // before run()
//   if (auto r = engine->run(text, "calc.js"); !r) report(r.error());
//   auto sum = engine->call("sum", {Variant("1,2")});
//   engine->close();
//
// Threads: an engine belongs to the thread that created it; every member
// except interrupt() must be called on that thread. One engine per thread at
// a time is enough for the host, but several may exist.
//
// Errors: every failure (a parse error, an exception thrown at run time and
// not caught, a native member's error that the script did not trap, an
// interrupt) comes back as an Error with number, description and, for
// errors in script code, line and column (1-based; 0 when unknown). A bad
// script never crashes the host.
class ScriptEngine
{
public:
    virtual ~ScriptEngine();

    // "JScript" or "VBScript".
    virtual QString language() const = 0;

    // Makes `object` visible to script as the global name `name` (e.g.
    // "external"). Script refers to it ignoring case in VBScript, with the
    // exact name in JScript. Call before run(); a later call replaces the item.
    virtual void addNamedItem(const QString &name, DispatchPtr object) = 0;

    // Parses the whole text as global code and runs it. The text's first line
    // is line 1. sourceName (a file or entry name) only labels errors.
    // Functions and variables it declares stay defined for call() and
    // globalObject(). May be called more than once: each text adds to the
    // same global scope.
    virtual Result<void> run(const QString &code, const QString &sourceName = {}) = 0;

    // The text parsed for runCompiled() in this or any other engine of the
    // language; nullptr when the language keeps no parsed text, or when the
    // text does not compile (run() then reports why).
    virtual CompiledScriptPtr compile(const QString &code);
    // As run() with the text `script` was compiled from; `script` must come
    // from an engine of the same language.
    virtual Result<void> runCompiled(const CompiledScriptPtr &script, const QString &sourceName = {});

    // The script's global object as a dispatch object: idOfName() finds a
    // global function or variable (exact name first, then ignoring case);
    // invoke() with Method calls a function, PropertyGet reads a variable
    // (or gives the function itself as an object), PropertyPut writes one.
    // Stays valid as long as the engine is open; after close() its calls
    // fail. nullptr when the engine has no global object (closed).
    virtual DispatchPtr globalObject() = 0;

    // True when `name` (found as globalObject() finds it) is a function the
    // script's own code defined: never a built-in of the language (eval,
    // Function, Execute) nor a named item. Callers that take a function name
    // from outside (a command line, a request) call only such functions.
    virtual bool definesFunction(const QString &name);

    // Calls the global function `name` with the arguments. Error 438 (as the
    // engine words it) when there is no such function.
    virtual Result<Variant> call(const QString &name, std::span<const Variant> args) = 0;
    Result<Variant> call(const QString &name, std::initializer_list<Variant> args);

    // Stops the script running now, from any thread: the run() or call() in
    // progress returns an Error with number automation::hr::Abort. The engine
    // stays interrupted, so later runs and calls fail the same way, until
    // clearInterrupt() (called on the engine's thread). Safe to call while
    // no script runs.
    virtual void interrupt() = 0;
    virtual void clearInterrupt() = 0;
    virtual bool isInterrupted() const = 0;

    // Releases the script, its named items and its global object. Idempotent;
    // the destructor closes too.
    virtual void close() = 0;
};

// Makes engines of one language.
using EngineFactory = std::function<std::unique_ptr<ScriptEngine>()>;

// Registers (or replaces) the factory for a language name, compared ignoring
// case. "JScript" (also "JavaScript", "ECMAScript") is built in. The VBScript
// library registers "VBScript" through its own registration function, which
// the program calls once at startup. Thread-safe.
void registerEngine(const QString &language, EngineFactory factory);

// A new engine for the language name (ignoring case); nullptr when no engine
// is registered under it, or when the engine cannot start (JScript needs the
// QCoreApplication object to exist).
std::unique_ptr<ScriptEngine> createEngine(const QString &language);

// The language of a packaged script by its name: "VBScript" when it ends in
// ".vbs" (ignoring case), "JScript" otherwise.
QString languageForScriptName(const QString &name);

} // namespace lmf::script
