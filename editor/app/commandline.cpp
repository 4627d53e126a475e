#include "commandline.h"

namespace lmf::editor {

QString projectPathFromArguments(const QStringList &arguments)
{
    QStringList parts;
    for (const QString &argument : arguments) {
        if (argument == QLatin1String("--webEngineArgs"))
            break; // the rest belongs to the engine
        if (argument.startsWith(QLatin1String("--")))
            continue;
        parts.append(argument);
    }
    return parts.join(QLatin1Char(' '));
}

} // namespace lmf::editor
