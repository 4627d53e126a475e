#include "packagewriter.h"

#include "dialogservice.h"
#include "exporterror.h"
#include "exportfunctions.h"
#include "exportrules.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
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
    m_failedFiles.clear();
    m_notImages.clear();
    m_writtenFiles = 0;
    m_packageFolder = QDir(folder).filePath(name);
    // The folder the user chose may be a link; the folders the export makes
    // or fills inside it are never followed when they are links.
    for (const QString &inside : {m_packageFolder, QDir(m_packageFolder).filePath(QStringLiteral("Images"))}) {
        if (QFileInfo(inside).isSymLink()) {
            m_dialogs.showMessage(generalFunctions::linkedFolderMessage(inside));
            return false;
        }
    }
    try {
        writeFiles(m_packageFolder, name, buttonLibrary, readDocument);
        if (!m_notImages.isEmpty())
            m_dialogs.showMessage(QStringLiteral("These files are not images and were not copied:\r\n")
                                  + m_notImages.join(QStringLiteral("\r\n")));
        if (!m_failedFiles.isEmpty()) {
            m_dialogs.showMessage(QStringLiteral("These files of the template could not be written:\r\n")
                                  + m_failedFiles.join(QStringLiteral("\r\n")));
            return false;
        }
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

bool PackageWriter::writeText(const QString &target, const QString &text)
{
    // Package files are named by the export, so a link planted in an old
    // package is not followed.
    return generalFunctions::writeTextFile(m_dialogs, target, text, generalFunctions::TextEncoding::Windows1252,
                                           generalFunctions::LinkRule::RefuseLink);
}

bool PackageWriter::isInsideProgramFolder(const QString &path) const
{
    const QString program = QFileInfo(m_programFolder).canonicalFilePath();
    const QString file = QFileInfo(path).canonicalFilePath();
    return !program.isEmpty() && file.startsWith(program + QLatin1Char('/'));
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
    const QList<exportRules::PackageFile> plan =
        exportRules::packagePlan(packageFolder, name, records, m_programFolder, buttonLibrary);
    const int copies = int(std::count_if(plan.begin(), plan.end(), [](const auto &file) { return file.kind == Kind::Copy; }));
    int copied = 0;
    for (const exportRules::PackageFile &file : plan) {
        // Each text is built right before its file is written, so a generator
        // that fails leaves the files before it in place.
        bool written = true;
        switch (file.kind) {
        case Kind::Descriptor:
            written = writeText(file.target, exportFunctions::templateDescriptor(name, records));
            break;
        case Kind::LayoutStylesheet:
            written = writeText(file.target, exportFunctions::layoutStylesheet(records));
            break;
        case Kind::LookStylesheet:
            written = writeText(file.target, exportFunctions::lookStylesheet(records));
            break;
        case Kind::ScriptClass:
            written = writeText(file.target, exportFunctions::templateScript(name, m_settings.flashDownloadHost));
            break;
        case Kind::Copy: {
            if (m_progress)
                m_progress(copied, copies);
            ++copied;
            // The program's own images are ours; a project's may name any
            // readable file, which must not end up in a published package.
            if (!isInsideProgramFolder(file.source) && generalFunctions::fileExists(file.source)
                && !generalFunctions::isImageFile(file.source)) {
                if (!m_notImages.contains(file.source))
                    m_notImages << file.source;
                continue;
            }
            const auto outcome = generalFunctions::copyFile(m_dialogs, m_console, file.source, file.target);
            // A copy skipped (no source, or the prompt said No) wrote nothing.
            if (outcome == generalFunctions::CopyOutcome::Skipped)
                continue;
            written = outcome == generalFunctions::CopyOutcome::Copied;
            break;
        }
        }
        if (!written)
            m_failedFiles << file.target;
        else
            ++m_writtenFiles;
    }
    if (m_progress && copies > 0)
        m_progress(copies, copies);
}

} // namespace lmf::editor
