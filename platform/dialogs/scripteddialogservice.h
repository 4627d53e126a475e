#pragma once

#include "dialogservice.h"

#include <QList>
#include <QQueue>

namespace lmf::dialogs {

// A dialog service for tests: it answers from queues that the test fills
// beforehand and records everything it was asked, in order, so a test can
// check message texts and titles. It never shows a window.
//
// When a queue is empty the prompt gets the answer a user closing it would
// give: Cancel for questions, an empty path, no colour, 0 for the overwrite
// prompt; such prompts are counted in unanswered().
class ScriptedDialogService : public DialogService
{
public:
    enum class Kind { Message, YesNoCancel, OkCancel, OpenFile, SaveFile, Colour, Overwrite, MessageBox, OpenFiles,
                      BrowseFolder, MessageWithButton };

    struct Prompt {
        Kind kind;
        QString text;  // message or question text; the path for Overwrite
        QString title;
        FileDialogOptions fileOptions; // OpenFile, SaveFile, OpenFiles; title and startFolder for BrowseFolder
        QColor initialColour;          // Colour only
        MessageButtons buttons = MessageButtons::Ok; // MessageBox only
        MessageIcon icon = MessageIcon::None;        // MessageBox only
        QString buttonCaption{};                     // MessageWithButton only
    };

    void queueButton(Button answer) { m_buttons.enqueue(answer); }
    void queuePath(const QString &path) { m_paths.enqueue(path); } // also answers BrowseFolder
    void queueFiles(const QStringList &paths) { m_fileLists.enqueue(paths); }
    void queueColour(std::optional<QColor> colour) { m_colours.enqueue(colour); }
    // 1..4 as the buttons of the prompt, 0 for closing it without a button.
    void queueOverwrite(int answer) { m_overwrites.enqueue(answer); }
    // The answers of messageBox(); an empty queue answers as closing the box (Cancel).
    void queueMessageAnswer(MessageAnswer answer) { m_messageAnswers.enqueue(answer); }
    // The answers of showMessageWithButton(): true presses the extra button;
    // an empty queue answers as closing the box (false).
    void queueExtraButton(bool pressed) { m_extraButtons.enqueue(pressed); }

    // Starts the prompt's memory as a previous run of the program would have left it.
    void setMainVal(int value) { m_mainVal = value; }

    const QList<Prompt> &prompts() const { return m_prompts; }
    // The texts of the plain message boxes, in order.
    QStringList messages() const;
    int unanswered() const { return m_unanswered; }
    // True when every queued answer has been used.
    bool allAnswersUsed() const;
    void clearPrompts() { m_prompts.clear(); }

    void showMessage(const QString &text, const QString &title = QString()) override;
    Button askYesNoCancel(const QString &text, const QString &title = QString()) override;
    Button askOkCancel(const QString &text, const QString &title = QString()) override;
    QString openFile(const FileDialogOptions &options) override;
    QString saveFile(const FileDialogOptions &options) override;
    std::optional<QColor> chooseColour(const QColor &initial) override;
    int askOverwrite(const QString &path) override;
    int mainVal() const override { return m_mainVal; }
    MessageAnswer messageBox(const QString &text, const QString &title, MessageButtons buttons,
                             MessageIcon icon) override;
    QStringList openFiles(const FileDialogOptions &options) override;
    QString browseForFolder(const FolderDialogOptions &options) override;
    bool showMessageWithButton(const QString &text, const QString &title, const QString &caption) override;

private:
    Button nextButton(Button fallback);
    QString nextPath();

    QQueue<Button> m_buttons;
    QQueue<QString> m_paths;
    QQueue<std::optional<QColor>> m_colours;
    QQueue<int> m_overwrites;
    QQueue<MessageAnswer> m_messageAnswers;
    QQueue<QStringList> m_fileLists;
    QQueue<bool> m_extraButtons;
    QList<Prompt> m_prompts;
    int m_unanswered = 0;
    int m_mainVal = 0;
};

} // namespace lmf::dialogs
