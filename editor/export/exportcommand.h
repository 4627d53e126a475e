#pragma once

#include "exportsettings.h"
#include "packagewriter.h"

#include <QPointer>
#include <QString>

namespace lmf::editor {

class ExportDialog;
class ExportHost;

// "Export Template": asks for a name and a folder in the export dialog and
// writes the template package there (see PackageWriter).
class ExportCommand
{
public:
    // Settings come from the program folder's settings file.
    explicit ExportCommand(ExportHost &host);
    ExportCommand(ExportHost &host, ExportSettings settings);
    ~ExportCommand();
    ExportCommand(const ExportCommand &) = delete;
    ExportCommand &operator=(const ExportCommand &) = delete;

    // Shows the export dialog modally; when it ends with "OK", writes the package.
    void exportTemplate();

    // Writes the package of template `name` into `folder`, reading the
    // document once. Returns false when the export stopped with a message.
    bool writePackage(const QString &folder, const QString &name);

    // The export dialog, created on first use and kept while the editor runs.
    ExportDialog *dialog();

    const ExportSettings &settings() const { return m_settings; }

    // Told of the image copies of every package written (see PackageWriter).
    void setProgress(PackageWriter::Progress progress) { m_progress = std::move(progress); }

    // What the last export did: whether it wrote a package without a
    // failure, where, and how many files it wrote. Empty after an export
    // the dialog cancelled.
    struct Outcome {
        bool succeeded = false;
        QString packageFolder;
        int writtenFiles = 0;
    };
    const Outcome &lastExport() const { return m_lastExport; }

private:
    ExportHost &m_host;
    ExportSettings m_settings;
    QPointer<ExportDialog> m_dialog;
    bool m_ownsDialog = false;
    PackageWriter::Progress m_progress;
    Outcome m_lastExport;
};

} // namespace lmf::editor
