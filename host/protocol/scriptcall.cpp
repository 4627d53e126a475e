/*
 * Builds the function that carries one script request from start to end on the calling thread.
 * Each call makes its own engine, so no script state passes from one request to the next, and a
 * failed step ends the call with an empty optional.
 */
#include "scriptcall.h"

#include "resulttext.h"
#include "scriptdeadline.h"
#include "scriptengine.h"

namespace lmf::host {

ScriptCall engineScriptCall(ExternalFactory external, std::shared_ptr<ScriptGroup> group)
{
    return [external = std::move(external),
            group = std::move(group)](const ScriptCallRequest &request) -> std::optional<QString> {
        const QString language = script::languageForScriptName(request.scriptName);
        std::unique_ptr<script::ScriptEngine> engine = script::createEngine(language);
        if (!engine)
            return std::nullopt;
        if (external) {
            if (automation::DispatchPtr object = external())
                engine->addNamedItem(QStringLiteral("external"), object);
        }
        QString code = request.scriptText;
        if (code.startsWith(QChar(0xFEFF)))
            code.remove(0, 1);
        // Covers run() and call() together and ends before close(). Being declared after the
        // engine it refers to, it is also destroyed before it on an early return.
        std::optional<ScriptDeadline> deadline(std::in_place, *engine, group);
        if (!engine->run(code))
            return std::nullopt;
        auto result = engine->call(request.function, {automation::Variant(request.argument)});
        deadline.reset();
        engine->close();
        if (!result)
            return std::nullopt;
        auto text = scriptrunner::resultText(result.value(), language);
        if (!text)
            return std::nullopt;
        return text.value();
    };
}

} // namespace lmf::host
