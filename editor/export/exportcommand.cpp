/*
 * Runs a template export from the dialog to the written package. exportTemplate() takes the folder
 * and name from the dialog and passes them to writePackage(), which sets up a new PackageWriter
 * for each run and keeps its result in m_lastExport.
 */
#include "exportcommand.h"

#include "editorstate.h"
#include "exportdialog.h"
#include "exporthost.h"
#include "exportrules.h"
#include "packagewriter.h"

namespace lmf::editor {

ExportCommand::ExportCommand(ExportHost &host)
    : ExportCommand(host, ExportSettings::loadFromProgramFolder(host.programFolder()))
{
}

ExportCommand::ExportCommand(ExportHost &host, ExportSettings settings)
    : m_host(host), m_settings(std::move(settings))
{
}

ExportCommand::~ExportCommand()
{
    // A dialog with a parent is deleted by that parent; only one made without a parent belongs to
    // this object.
    if (m_ownsDialog)
        delete m_dialog.data();
}

ExportDialog *ExportCommand::dialog()
{
    // The QPointer turns null when the parent deletes the dialog, so the next call makes a new
    // one.
    if (!m_dialog) {
        QWidget *parent = m_host.dialogParent();
        m_dialog = new ExportDialog(m_host.dialogs(), exportRules::defaultExportFolder(m_host.programFolder()), parent);
        m_ownsDialog = parent == nullptr;
    }
    return m_dialog;
}

void ExportCommand::exportTemplate()
{
    // Reset before the dialog opens, so a cancelled export does not show the previous result.
    m_lastExport = {};
    ExportDialog *exportDialog = dialog();
    exportDialog->exec();
    if (exportDialog->cancelled())
        return;
    writePackage(exportDialog->folder(), exportDialog->templateName());
}

bool ExportCommand::writePackage(const QString &folder, const QString &name)
{
    PackageWriter writer(m_host.dialogs(), [this](const QString &line) { m_host.printout(line); },
                         m_host.programFolder(), m_settings);
    writer.setProgress(m_progress);
    // The records are passed as a callback, so the page is read when the writer asks for it, not
    // before.
    const bool succeeded = writer.write(folder, name, m_host.editorState().buttonLibrary,
                                        [this] { return readElementRecords(m_host.document()); });
    m_lastExport = {succeeded, writer.packageFolder(), writer.writtenFiles()};
    return succeeded;
}

} // namespace lmf::editor
