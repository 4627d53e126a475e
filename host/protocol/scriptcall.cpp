#include "scriptcall.h"

#include "resulttext.h"
#include "scriptengine.h"
#include "vbscriptengine.h"

#include <mutex>

namespace lmf::host {

ScriptCall engineScriptCall(ExternalFactory external)
{
    return [external = std::move(external)](const ScriptCallRequest &request) -> std::optional<QString> {
        static std::once_flag registered;
        std::call_once(registered, vbscript::registerVBScriptEngine);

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
        if (!engine->run(code))
            return std::nullopt;
        auto result = engine->call(request.function, {automation::Variant(request.argument)});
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
