#include "enginescriptcall.h"

#include "resulttext.h"
#include "scriptengine.h"

namespace lmf::server {

ScriptCall engineScriptCall(const archive::ContentArchive &archive,
                            std::function<automation::DispatchPtr()> makeExternal)
{
    return [&archive, makeExternal = std::move(makeExternal)](
               const std::string &entry, const std::string &function,
               const std::string &argument) -> std::optional<std::string> {
        const int index = archive.find(entry);
        if (index < 0)
            return std::nullopt;
        const auto text = archive.read(std::uint32_t(index));
        if (!text)
            return std::nullopt;
        const QString name = QString::fromUtf8(entry.data(), qsizetype(entry.size()));
        const QString language = script::languageForScriptName(name);
        auto engine = script::createEngine(language);
        if (!engine)
            return std::nullopt;
        if (makeExternal) {
            if (automation::DispatchPtr external = makeExternal())
                engine->addNamedItem(QStringLiteral("external"), std::move(external));
        }
        std::optional<std::string> answer;
        if (engine->run(QString::fromUtf8(text->c_str(), qsizetype(text->size())), name)) {
            const automation::Variant arg(QString::fromUtf8(argument.data(), qsizetype(argument.size())));
            const auto result = engine->call(QString::fromUtf8(function.data(), qsizetype(function.size())),
                                             std::span(&arg, 1));
            if (result) {
                if (const auto value = scriptrunner::resultText(result.value(), language))
                    answer = value.value().toStdString();
            }
        }
        engine->close();
        return answer;
    };
}

} // namespace lmf::server
