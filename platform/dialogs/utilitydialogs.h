#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class QDialog;

namespace lmf::dialogs {

// The platform's message-box style bits, decoded: which buttons (as the
// answer codes 1 OK, 2 Cancel, 3 Abort, 4 Retry, 5 Ignore, 6 Yes, 7 No), which
// icon and which button is the default.
struct MessageBoxStyle
{
    enum Icon { NoIcon, Critical, Question, Exclamation, Information };
    std::vector<int> buttons; // in the order shown
    Icon icon = NoIcon;
    int defaultButton = 1;    // one of buttons
    // What closing the box without a button answers: Cancel when there is
    // one, OK for a lone OK, else 0 (the box cannot be closed that way).
    int closeAnswer = 0;

    // style & 7 buttons, & 0x70 icon, & 0x300 default button; unknown values
    // fall back to OK only, no icon, the first button.
    static MessageBoxStyle decode(int style);
};

// A request for a file dialog, as the common-dialog component is set up.
struct FileDialogRequest
{
    bool save = false;
    bool multiSelect = false;
    QString title;
    QString initialDir;
    QString fileName;
    QString defaultExt;
    // Description and pattern pairs ("Lumaform Files (*.xml)", "*.*").
    std::vector<std::pair<QString, QString>> filters;
    int filterIndex = 1; // from 1
};

// The dialogs scripts put up through the utilities library: a message box
// with the platform's style bits, the folder browser, file dialogs and the
// library's own forms. The program uses real Qt dialogs; tests answer them
// (ScriptedUtilityDialogs).
class UtilityDialogs
{
public:
    virtual ~UtilityDialogs() = default;

    // Whether dialogs can be shown at all (the Qt ones need a QApplication:
    // a command-line tool has none).
    virtual bool available() const { return true; }

    // The code of the button pressed (1..7, see MessageBoxStyle).
    virtual int messageBox(const QString &text, const QString &title, int style) = 0;
    // The chosen folder, or nothing when cancelled.
    virtual std::optional<QString> browseForFolder(const QString &caption) = 0;
    // The chosen files (one unless multiSelect), empty when cancelled.
    virtual QStringList fileDialog(const FileDialogRequest &request) = 0;
    // Shows a form modally and returns its result (QDialog::Accepted or
    // Rejected); the form's buttons end it.
    virtual int execForm(QDialog &form) = 0;
};

// The process's dialogs for the utilities library: real Qt dialogs unless a
// test installed others. Not owned by the caller.
UtilityDialogs &utilityDialogs();
// Installs `dialogs` (nullptr: back to the Qt ones); the caller keeps it alive.
void setUtilityDialogs(UtilityDialogs *dialogs);

} // namespace lmf::dialogs
