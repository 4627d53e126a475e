#include "batchexport.h"

#include "dialogservice.h"
#include "editorpage.h"
#include "editorstate.h"
#include "elementrecord.h"
#include "exportrules.h"
#include "exportsettings.h"
#include "generalfunctions.h"
#include "packagewriter.h"
#include "pagesize.h"
#include "projectfiles.h"
#include "projecthost.h"
#include "webbrowser.h"

#include <QDir>
#include <QFileInfo>

namespace lmf::editor {

namespace {

// Answers for a run without a user: the overwrite prompt's memory stands at
// "Yes To All" or "No To All" from the start, an existing package is
// replaced, and every message is kept for the result.
class BatchDialogs : public dialogs::DialogService
{
public:
    explicit BatchDialogs(int overwriteAnswer) : m_answer(overwriteAnswer) {}
    void showMessage(const QString &text, const QString &) override { messages.append(text); }
    dialogs::Button askYesNoCancel(const QString &, const QString &) override { return dialogs::Button::Yes; }
    dialogs::Button askOkCancel(const QString &, const QString &) override { return dialogs::Button::Ok; }
    QString openFile(const dialogs::FileDialogOptions &) override { return QString(); }
    QString saveFile(const dialogs::FileDialogOptions &) override { return QString(); }
    std::optional<QColor> chooseColour(const QColor &) override { return std::nullopt; }
    int askOverwrite(const QString &) override { return m_answer; }
    int mainVal() const override { return m_answer; }

    QStringList messages;

private:
    int m_answer;
};

class BatchHost : public ProjectHost
{
public:
    BatchHost(browser::Document &document, BatchDialogs &dialogs) : m_document(document), m_dialogs(dialogs) {}
    void printout(const QString &text) override
    {
        if (text.startsWith(QLatin1String("Could not overwrite file:")))
            m_dialogs.messages.append(text);
    }
    void runPageSizeItem(int width) override { setPageSizeForWidth(m_document, width); }
    void applyThumbSpecials() override {}
    dialogs::DialogService &dialogs() override { return m_dialogs; }

private:
    browser::Document &m_document;
    BatchDialogs &m_dialogs;
};

} // namespace

BatchExportResult exportTemplate(browser::WebBrowser &browser, const QString &programFolder,
                                 const BatchExportOptions &options)
{
    BatchExportResult result;
    BatchDialogs dialogs(options.keepExisting ? dialogs::OverwriteNoToAll : dialogs::OverwriteYesToAll);

    // The export dialog's own checks, without the dialog.
    const QString name = generalFunctions::lettersOnly(options.name);
    if (name.isEmpty()) {
        result.messages << exportRules::kEmptyNameMessage;
        return result;
    }
    if (name != options.name) {
        result.messages << exportRules::kLettersOnlyMessage + QStringLiteral(" (\"") + options.name
                               + QStringLiteral("\" would be \"") + name + QStringLiteral("\")");
        return result;
    }
    if (!QFileInfo(options.folder).isDir()) {
        result.messages << exportRules::kMissingFolderMessage + QStringLiteral(": ") + options.folder;
        return result;
    }

    try {
        clearEditor(browser, programFolder);
        EditorState state;
        BatchHost host(browser.document(), dialogs);
        ProjectFiles files(browser.document(), state, host, programFolder);
        const ProjectReadResult read = files.loadProjectFile(options.projectPath);
        if (!read.ok()) {
            result.messages << read.message();
            return result;
        }

        const QList<ElementRecord> records = readElementRecords(browser.document());
        const QString folder = QDir(options.folder).absolutePath();
        PackageWriter writer(dialogs, [&](const QString &line) { dialogs.messages.append(line); }, programFolder,
                             ExportSettings::loadFromProgramFolder(programFolder));
        result.ok = writer.write(folder, name, state.buttonLibrary, [&] { return records; });

        const QString packageFolder = QDir(folder).filePath(name);
        for (const exportRules::PackageFile &file :
             exportRules::packagePlan(packageFolder, name, records, programFolder, state.buttonLibrary)) {
            if (QFileInfo(file.target).isFile())
                result.filesWritten << file.target;
        }
    } catch (const browser::DocumentError &error) {
        result.ok = false;
        result.messages << QStringLiteral("The editor page stopped answering: ") + error.message();
    }
    result.messages << dialogs.messages;
    return result;
}

} // namespace lmf::editor
