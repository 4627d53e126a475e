#pragma once

#include "exportsettings.h"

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

private:
    ExportHost &m_host;
    ExportSettings m_settings;
    QPointer<ExportDialog> m_dialog;
    bool m_ownsDialog = false;
};

} // namespace lmf::editor
