/*
 * Keeps the table of engine factories by language name and gives the engine base class its default
 * answers. Names are trimmed and case-folded both when registering and when creating, so "
 * VBScript " and "vbscript" meet in one entry. The table receives its JScript entries on first
 * use, and its mutex guards access after that.
 */
#include "scriptengine.h"

#include "jscriptengine.h"

#include <QCoreApplication>

#include <map>
#include <mutex>

namespace lmf::script {

namespace {

struct Factories
{
    std::mutex mutex;
    std::map<QString, EngineFactory> byLanguage; // case-folded name
};

Factories &factories()
{
    static Factories f;
    static std::once_flag builtIn;
    // The built-in entries go in before anyone gets the reference, so this needs no lock, and a
    // later registerEngine("JScript") replaces its entry instead of being overwritten.
    std::call_once(builtIn, [] {
        auto jscript = []() -> std::unique_ptr<ScriptEngine> {
            // QJSEngine cannot exist without the application object.
            if (!QCoreApplication::instance())
                return nullptr;
            return std::make_unique<JScriptEngine>();
        };
        for (const char *name : {"jscript", "javascript", "ecmascript"})
            f.byLanguage[QString::fromLatin1(name)] = jscript;
    });
    return f;
}

} // namespace

ScriptEngine::~ScriptEngine() = default;

CompiledScript::~CompiledScript() = default;

// JScriptEngine keeps this default, so for JScript callers get nullptr and go through run().
CompiledScriptPtr ScriptEngine::compile(const QString &)
{
    return nullptr;
}

Result<void> ScriptEngine::runCompiled(const CompiledScriptPtr &, const QString &)
{
    Error e;
    e.number = automation::hr::Fail;
    e.description = QStringLiteral("The script was compiled for another language");
    return e;
}

bool ScriptEngine::definesFunction(const QString &name)
{
    // Engines whose global object lists only the script's own procedures
    // (VBScript) answer from it; others override this.
    const DispatchPtr global = globalObject();
    if (!global)
        return false;
    const auto id = global->idOfName(name);
    return id && (global->memberKinds(*id) & automation::Method);
}

Result<Variant> ScriptEngine::call(const QString &name, std::initializer_list<Variant> args)
{
    // The list's array lives until the call returns, so the span over it stays valid.
    return call(name, std::span<const Variant>(args.begin(), args.size()));
}

void registerEngine(const QString &language, EngineFactory factory)
{
    auto &f = factories();
    std::lock_guard lock(f.mutex);
    f.byLanguage[language.trimmed().toCaseFolded()] = std::move(factory);
}

std::unique_ptr<ScriptEngine> createEngine(const QString &language)
{
    auto &f = factories();
    EngineFactory factory;
    {
        // The factory is copied and the lock released before it runs, so a factory may itself use
        // the registry without deadlock.
        std::lock_guard lock(f.mutex);
        auto it = f.byLanguage.find(language.trimmed().toCaseFolded());
        if (it == f.byLanguage.end())
            return nullptr;
        factory = it->second;
    }
    return factory ? factory() : nullptr;
}

QString languageForScriptName(const QString &name)
{
    return name.endsWith(QStringLiteral(".vbs"), Qt::CaseInsensitive) ? QStringLiteral("VBScript")
                                                                      : QStringLiteral("JScript");
}

} // namespace lmf::script
