#include "batchsave.h"

#include "dialogservice.h"
#include "document.h"
#include "editorpage.h"
#include "editorstate.h"
#include "pagesize.h"
#include "projectfiles.h"
#include "projecthost.h"
#include "webbrowser.h"

namespace lmf::editor {

namespace {

// Answers for a run without a user: no question is ever put to anyone,
// images are replaced, and every message is kept for the result.
class BatchDialogs : public dialogs::DialogService
{
public:
    void showMessage(const QString &text, const QString &) override { messages.append(text); }
    dialogs::Button askYesNoCancel(const QString &, const QString &) override { return dialogs::Button::Cancel; }
    dialogs::Button askOkCancel(const QString &, const QString &) override { return dialogs::Button::Cancel; }
    QString openFile(const dialogs::FileDialogOptions &) override { return QString(); }
    QString saveFile(const dialogs::FileDialogOptions &) override { return QString(); }
    std::optional<QColor> chooseColour(const QColor &) override { return std::nullopt; }
    int askOverwrite(const QString &) override { return dialogs::OverwriteYesToAll; }
    int mainVal() const override { return dialogs::OverwriteYesToAll; }

    QStringList messages;
};

class BatchHost : public ProjectHost
{
public:
    explicit BatchHost(browser::Document &document) : m_document(document) {}

    void printout(const QString &text) override
    {
        // The console would also show the saved records; only copy problems matter here.
        if (text.startsWith(QLatin1String("Could not overwrite file:")))
            m_dialogs.messages.append(text);
    }

    void runPageSizeItem(int width) override { setPageSizeForWidth(m_document, width); }

    // The thumbnails frame's inner elements are not part of the saved file.
    void applyThumbSpecials() override {}

    dialogs::DialogService &dialogs() override { return m_dialogs; }

    BatchDialogs m_dialogs;

private:
    browser::Document &m_document;
};

} // namespace

BatchSaveResult saveProjectAs(browser::WebBrowser &browser, const QString &programFolder, const QString &projectPath,
                              const QString &outputPath)
{
    BatchSaveResult result;
    try {
        clearEditor(browser, programFolder);
        EditorState state;
        BatchHost host(browser.document());
        ProjectFiles files(browser.document(), state, host, programFolder);

        const ProjectReadResult read = files.loadProjectFile(projectPath);
        if (!read.ok()) {
            result.message = read.message();
            return result;
        }
        const bool written = files.saveProjectFile(outputPath);
        QStringList &messages = host.m_dialogs.messages;
        if (!written) {
            // The writer's own "Error creating file:" message is the last one.
            result.message = messages.isEmpty() ? QStringLiteral("Error creating file:") + outputPath
                                                : messages.takeLast();
            result.warnings = messages;
            return result;
        }
        result.ok = true;
        result.message = QStringLiteral("Saved ") + outputPath;
        result.warnings = messages;
    } catch (const browser::DocumentError &error) {
        result.message = QStringLiteral("The editor page stopped answering: ") + error.message();
    }
    return result;
}

} // namespace lmf::editor
