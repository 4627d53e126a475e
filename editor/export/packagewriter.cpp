#include "packagewriter.h"

#include "dialogservice.h"
#include "exporterror.h"
#include "exportfunctions.h"
#include "exportrules.h"

#include <QDir>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

namespace lmf::editor {

PackageWriter::PackageWriter(dialogs::DialogService &dialogs, generalFunctions::ConsoleSink console,
                             QString programFolder, ExportSettings settings)
    : m_dialogs(dialogs), m_console(std::move(console)), m_programFolder(std::move(programFolder)),
      m_settings(std::move(settings))
{
}

bool PackageWriter::write(const QString &folder, const QString &name, const QString &buttonLibrary,
                          const DocumentReader &readDocument)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        m_dialogs.showMessage(exportRules::kMissingFolderMessage);
        return false;
    }
    try {
        writeFiles(QDir(folder).filePath(name), name, buttonLibrary, readDocument);
        return true;
    } catch (const std::exception &error) {
        // ExportError and browser::DocumentError alike; the reason goes to the
        // console, the diagnostic log, since the message cannot say it.
        if (m_console)
            m_console(QStringLiteral("Export failed: ") + QString::fromStdString(error.what()));
    }
    m_dialogs.showMessage(exportRules::failureMessage(m_settings.supportEmail));
    return false;
}

void PackageWriter::writeFiles(const QString &packageFolder, const QString &name, const QString &buttonLibrary,
                               const DocumentReader &readDocument)
{
    const QFileInfo package(packageFolder);
    if (!package.exists()) {
        std::error_code ec;
        std::filesystem::create_directory(std::filesystem::path(packageFolder.toStdU16String()), ec);
    }
    // A file of that name, or a folder that could not be made, holds no package.
    if (!QFileInfo(packageFolder).isDir())
        throw ExportError(QStringLiteral("Cannot create the package folder ") + packageFolder);

    const QList<ElementRecord> records = readDocument();
    using Kind = exportRules::PackageFile::Kind;
    for (const exportRules::PackageFile &file :
         exportRules::packagePlan(packageFolder, name, records, m_programFolder, buttonLibrary)) {
        // Each text is built right before its file is written, so a generator
        // that fails leaves the files before it in place.
        switch (file.kind) {
        case Kind::Descriptor:
            generalFunctions::writeTextFile(m_dialogs, file.target, exportFunctions::templateDescriptor(name, records));
            break;
        case Kind::LayoutStylesheet:
            generalFunctions::writeTextFile(m_dialogs, file.target, exportFunctions::layoutStylesheet(records));
            break;
        case Kind::LookStylesheet:
            generalFunctions::writeTextFile(m_dialogs, file.target, exportFunctions::lookStylesheet(records));
            break;
        case Kind::ScriptClass:
            generalFunctions::writeTextFile(m_dialogs, file.target,
                                            exportFunctions::templateScript(name, m_settings.flashDownloadHost));
            break;
        case Kind::Copy:
            generalFunctions::copyFileAsking(m_dialogs, m_console, file.source, file.target);
            break;
        }
    }
}

} // namespace lmf::editor
