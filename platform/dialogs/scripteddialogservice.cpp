/*
 * Replays prepared answers in place of real dialogs. A prompt method first appends a Prompt, then
 * takes the front of its answer queue, or counts the call as unanswered and returns a fallback;
 * showMessage only records. Some queues are shared: both button questions draw on m_buttons, and
 * opening, saving and folder browsing draw on m_paths. Answers for those must be queued in the
 * order the prompts will come.
 */
#include "scripteddialogservice.h"

#include <QStringList>

namespace lmf::dialogs {

QStringList ScriptedDialogService::messages() const
{
    QStringList texts;
    for (const Prompt &p : m_prompts) {
        // Texts of the MessageBox and MessageWithButton kinds are left out.
        if (p.kind == Kind::Message)
            texts << p.text;
    }
    return texts;
}

bool ScriptedDialogService::allAnswersUsed() const
{
    // This finds answers left over, not prompts that lacked one. A test of an exact dialogue also
    // checks that unanswered() is 0.
    return m_buttons.isEmpty() && m_paths.isEmpty() && m_colours.isEmpty() && m_overwrites.isEmpty()
        && m_messageAnswers.isEmpty() && m_fileLists.isEmpty() && m_extraButtons.isEmpty();
}

void ScriptedDialogService::showMessage(const QString &text, const QString &title)
{
    m_prompts.append({Kind::Message, text, title, {}, {}});
}

Button ScriptedDialogService::nextButton(Button fallback)
{
    if (m_buttons.isEmpty()) {
        ++m_unanswered;
        return fallback;
    }
    return m_buttons.dequeue();
}

Button ScriptedDialogService::askYesNoCancel(const QString &text, const QString &title)
{
    m_prompts.append({Kind::YesNoCancel, text, title, {}, {}});
    return nextButton(Button::Cancel);
}

Button ScriptedDialogService::askOkCancel(const QString &text, const QString &title)
{
    m_prompts.append({Kind::OkCancel, text, title, {}, {}});
    return nextButton(Button::Cancel);
}

QString ScriptedDialogService::nextPath()
{
    if (m_paths.isEmpty()) {
        ++m_unanswered;
        // A queued empty path looks the same to the caller, but it counts as answered.
        return QString();
    }
    return m_paths.dequeue();
}

QString ScriptedDialogService::openFile(const FileDialogOptions &options)
{
    m_prompts.append({Kind::OpenFile, QString(), options.title, options, {}});
    return nextPath();
}

QString ScriptedDialogService::saveFile(const FileDialogOptions &options)
{
    m_prompts.append({Kind::SaveFile, QString(), options.title, options, {}});
    return nextPath();
}

std::optional<QColor> ScriptedDialogService::chooseColour(const QColor &initial)
{
    m_prompts.append({Kind::Colour, QString(), QString(), {}, initial});
    if (m_colours.isEmpty()) {
        ++m_unanswered;
        return std::nullopt;
    }
    // A queued nullopt plays a deliberate cancel and leaves m_unanswered alone.
    return m_colours.dequeue();
}

int ScriptedDialogService::askOverwrite(const QString &path)
{
    m_prompts.append({Kind::Overwrite, path, QString(), {}, {}});
    if (m_overwrites.isEmpty()) {
        ++m_unanswered;
        return OverwriteNotAnswered;
    }
    const int answer = m_overwrites.dequeue();
    // Only the answer of a real button is remembered. After 2, an answer of 0 or 7 is still
    // returned to the caller, but m_mainVal stays 2.
    if (answer >= OverwriteYes && answer <= OverwriteNoToAll)
        m_mainVal = answer;
    return answer;
}

MessageAnswer ScriptedDialogService::messageBox(const QString &text, const QString &title, MessageButtons buttons,
                                                MessageIcon icon)
{
    Prompt prompt{Kind::MessageBox, text, title, {}, {}};
    // Set after construction, so that the other kinds can leave these trailing fields at their
    // defaults.
    prompt.buttons = buttons;
    prompt.icon = icon;
    m_prompts.append(prompt);
    if (m_messageAnswers.isEmpty()) {
        ++m_unanswered;
        return MessageAnswer::Cancel;
    }
    return m_messageAnswers.dequeue();
}

QStringList ScriptedDialogService::openFiles(const FileDialogOptions &options)
{
    m_prompts.append({Kind::OpenFiles, QString(), options.title, options, {}});
    if (m_fileLists.isEmpty()) {
        ++m_unanswered;
        return {};
    }
    // One queued entry is the whole selection of one call: three files picked together are one
    // list, not three entries.
    return m_fileLists.dequeue();
}

QString ScriptedDialogService::browseForFolder(const FolderDialogOptions &options)
{
    // Prompt has no field for folder options, so title and start folder are carried in a
    // FileDialogOptions whose other fields keep their defaults.
    FileDialogOptions shown;
    shown.title = options.title;
    shown.startFolder = options.startFolder;
    m_prompts.append({Kind::BrowseFolder, QString(), options.title, shown, {}});
    return nextPath();
}

bool ScriptedDialogService::showMessageWithButton(const QString &text, const QString &title, const QString &caption)
{
    Prompt prompt{Kind::MessageWithButton, text, title, {}, {}};
    prompt.buttonCaption = caption;
    m_prompts.append(prompt);
    if (m_extraButtons.isEmpty()) {
        ++m_unanswered;
        return false;
    }
    return m_extraButtons.dequeue();
}

} // namespace lmf::dialogs
