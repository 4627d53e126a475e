#pragma once

#include "historyhost.h"

#include <QString>

namespace lmf::dialogs {
class DialogService;
}

namespace lmf::editor {

// What the property panels need from the main window (`EditorForm`
// implements it), beyond what the history needs.
class PanelHost : public HistoryHost
{
public:
    // The shared keyboard handler; the panels hand it every key-down with the
    // key code and the shift state (1 Shift, 2 Ctrl, 4 Alt, added up).
    virtual void handleKeyCommand(int keyCode, int shift) = 0;
    // The common dialogs and message boxes.
    virtual dialogs::DialogService &dialogs() = 0;
    // The program folder (for the editor page's model operations).
    virtual const QString &programFolder() const = 0;
};

} // namespace lmf::editor
