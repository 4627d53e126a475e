#pragma once

#include "commondialog.h"
#include "lmfsystemutilities.h"
#include "scriptedutilitydialogs.h"

#include <QStringList>

namespace lmf::utilities::test {

// Scripted dialogs that also write each message box into a script's output
// as "[msgbox STYLE TITLE: TEXT]" (the temporary folder shown as <dir>).
class EchoingDialogs : public dialogs::ScriptedUtilityDialogs
{
public:
    QStringList *output = nullptr;
    QString dir;
    int messageBox(const QString &text, const QString &title, int style) override
    {
        if (output)
            *output << QStringLiteral("[msgbox %1 %2: %3]").arg(style).arg(title, QString(text).replace(dir, QStringLiteral("<dir>")));
        return ScriptedUtilityDialogs::messageBox(text, title, style);
    }
};

// Registers the library's two classes with this process's class registry
// (as loading the registered library would) and installs `dialogs`.
void registerUtilities();

} // namespace lmf::utilities::test
