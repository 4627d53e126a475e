#pragma once

#include "utilitydialogs.h"

#include <QList>
#include <QQueue>

#include <functional>

namespace lmf::dialogs {

// Utility dialogs for tests: answers come from queues filled beforehand and
// every prompt is recorded. Nothing is shown. With an empty queue a prompt
// gets what closing it would give (the close answer of a message box, no
// folder, no files, a rejected form) and counts as unanswered.
class ScriptedUtilityDialogs : public UtilityDialogs
{
public:
    enum class Kind { MessageBox, Folder, File, Form };
    struct Prompt
    {
        Kind kind;
        QString text;  // message, folder caption, dialog title or form caption
        QString title; // message box title
        int style = 0;
        FileDialogRequest file;
    };
    // A form answer: works the form's controls and presses a button.
    using FormAnswer = std::function<void(QDialog &form)>;

    void queueButton(int code) { m_buttons.enqueue(code); }
    void queueFolder(std::optional<QString> folder) { m_folders.enqueue(folder); }
    void queueFiles(const QStringList &files) { m_files.enqueue(files); }
    void queueForm(FormAnswer answer) { m_forms.enqueue(std::move(answer)); }

    const QList<Prompt> &prompts() const { return m_prompts; }
    void clearPrompts() { m_prompts.clear(); }
    int unanswered() const { return m_unanswered; }

    int messageBox(const QString &text, const QString &title, int style) override;
    std::optional<QString> browseForFolder(const QString &caption) override;
    QStringList fileDialog(const FileDialogRequest &request) override;
    int execForm(QDialog &form) override;

private:
    QQueue<int> m_buttons;
    QQueue<std::optional<QString>> m_folders;
    QQueue<QStringList> m_files;
    QQueue<FormAnswer> m_forms;
    QList<Prompt> m_prompts;
    int m_unanswered = 0;
};

} // namespace lmf::dialogs
