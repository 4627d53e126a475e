/*
 * Answers utility dialogs from queues, one queue for each kind of dialog. A call records its
 * Prompt before it looks for an answer, so unanswered prompts are recorded too. Forms differ from
 * the rest: their queued answer is a function that runs on the real QDialog.
 */
#include "scriptedutilitydialogs.h"

#include <QDialog>

namespace lmf::dialogs {

int ScriptedUtilityDialogs::messageBox(const QString &text, const QString &title, int style)
{
    m_prompts.append({Kind::MessageBox, text, title, style, {}});
    const MessageBoxStyle s = MessageBoxStyle::decode(style);
    if (m_buttons.isEmpty()) {
        ++m_unanswered;
        // The decoded style matters only here; a queued code is returned as it is.
        return s.closeAnswer ? s.closeAnswer : s.defaultButton;
    }
    return m_buttons.dequeue();
}

std::optional<QString> ScriptedUtilityDialogs::browseForFolder(const QString &caption)
{
    m_prompts.append({Kind::Folder, caption, {}, 0, {}});
    if (m_folders.isEmpty()) {
        ++m_unanswered;
        return std::nullopt;
    }
    return m_folders.dequeue();
}

QStringList ScriptedUtilityDialogs::fileDialog(const FileDialogRequest &request)
{
    m_prompts.append({Kind::File, request.title, {}, 0, request});
    if (m_files.isEmpty()) {
        ++m_unanswered;
        return {};
    }
    return m_files.dequeue();
}

int ScriptedUtilityDialogs::execForm(QDialog &form)
{
    m_prompts.append({Kind::Form, form.windowTitle(), {}, 0, {}});
    // Clears a result left by an earlier run, so an answer that neither accepts nor rejects the
    // form reads as Rejected.
    form.setResult(QDialog::Rejected);
    if (m_forms.isEmpty()) {
        ++m_unanswered;
        form.reject();
        return QDialog::Rejected;
    }
    m_forms.dequeue()(form);
    return form.result();
}

} // namespace lmf::dialogs
