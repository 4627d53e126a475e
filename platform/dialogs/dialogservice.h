#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

#include <optional>

namespace lmf::dialogs {

// The buttons a question can end with.
enum class Button { Ok, Cancel, Yes, No };

// What a file dialog is asked to show.
struct FileDialogOptions {
    QString title;
    // Either the Windows form "Description|*.ext|Other|*.a;*.b" or a Qt filter
    // ("Description (*.ext);;Other (*.a *.b)").
    QString filter;
    QString startFolder;
    // "*.tpr", ".tpr" or "tpr"; appended to a chosen name that has no extension.
    QString defaultExtension;
};

// What a folder browser is asked to show.
struct FolderDialogOptions {
    QString title;       // the text above the folder tree
    QString startFolder; // selected at the start when it is a folder
};

// Overwrite prompt answers, stored as the prompt's `mainVal`.
enum OverwriteAnswer : int {
    OverwriteNotAnswered = 0, // before the first answer, or the prompt was closed
    OverwriteYes = 1,
    OverwriteYesToAll = 2,
    OverwriteNo = 3,
    OverwriteNoToAll = 4,
};

// A message box with one of the platform's button sets and icons, and the
// button that ended it (None: an answer the box does not have).
enum class MessageButtons { Ok, OkCancel, AbortRetryIgnore, YesNoCancel, YesNo, RetryCancel };
enum class MessageIcon { None, Error, Question, Warning, Information };
enum class MessageAnswer { None, Ok, Cancel, Abort, Retry, Ignore, Yes, No, Close, Help };

// Every message box and common dialog the editor shows goes through this
// interface, so tests can answer them without a window ever blocking.
class DialogService
{
public:
    virtual ~DialogService() = default;

    // Modal message with an OK button. An empty title means the program's name.
    virtual void showMessage(const QString &text, const QString &title = QString()) = 0;

    // Returns Yes, No or Cancel (closing the box counts as Cancel).
    virtual Button askYesNoCancel(const QString &text, const QString &title = QString()) = 0;
    // Returns Ok or Cancel (closing the box counts as Cancel).
    virtual Button askOkCancel(const QString &text, const QString &title = QString()) = 0;

    // The chosen path, or an empty text when the user cancelled.
    virtual QString openFile(const FileDialogOptions &options) = 0;
    virtual QString saveFile(const FileDialogOptions &options) = 0;

    // The chosen colour, or nothing when the user cancelled.
    virtual std::optional<QColor> chooseColour(const QColor &initial) = 0;

    // Shows the overwrite prompt for `path` and returns this time's answer:
    // 1 "Yes", 2 "Yes To All", 3 "No", 4 "No To All", or 0 when the prompt was
    // closed without a button. A button press is kept as `mainVal`; closing the
    // prompt leaves `mainVal` as it was.
    virtual int askOverwrite(const QString &path) = 0;

    // The prompt's `mainVal`: the last button pressed, 0 before the first one.
    // Never reset while the program runs, so "Yes To All" and "No To All" stay
    // in force for every later copy.
    virtual int mainVal() const = 0;

    // A message box with the given buttons and icon. Services that do not
    // offer every button set answer through the questions above.
    virtual MessageAnswer messageBox(const QString &text, const QString &title, MessageButtons buttons,
                                     MessageIcon icon)
    {
        (void)icon;
        switch (buttons) {
        case MessageButtons::Ok:
            showMessage(text, title);
            return MessageAnswer::Ok;
        case MessageButtons::OkCancel:
            return askOkCancel(text, title) == Button::Ok ? MessageAnswer::Ok : MessageAnswer::Cancel;
        case MessageButtons::YesNoCancel:
        case MessageButtons::YesNo:
            switch (askYesNoCancel(text, title)) {
            case Button::Yes:
                return MessageAnswer::Yes;
            case Button::No:
                return MessageAnswer::No;
            default:
                return MessageAnswer::Cancel;
            }
        default:
            return MessageAnswer::Cancel;
        }
    }

    // An open-file dialog that takes several existing files: their full
    // paths in the dialog's order, none when the user cancelled. The default
    // asks openFile for one.
    virtual QStringList openFiles(const FileDialogOptions &options);

    // A folder browser: the chosen folder, or an empty text when the user
    // cancelled. The default answers as a cancelled dialog.
    virtual QString browseForFolder(const FolderDialogOptions &options);

    // A message with an OK button and one more button captioned `caption`
    // ("Open Folder"): true when that button ended it. The default shows the
    // plain message, whose only button is OK.
    virtual bool showMessageWithButton(const QString &text, const QString &title, const QString &caption)
    {
        (void)caption;
        showMessage(text, title);
        return false;
    }
};

} // namespace lmf::dialogs
