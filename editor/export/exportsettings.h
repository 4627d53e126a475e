#pragma once

#include <QString>

namespace lmf::editor {

// The export's settings, read from the editor's settings file in its program
// folder (docs/settings.md); anything missing keeps its default.
struct ExportSettings {
    // Named in the export's general failure message.
    QString supportEmail = defaultSupportEmail();
    // Scheme and host of the Flash Player download address in the script
    // class; the installer cabinet's path and version follow it.
    QString flashDownloadHost = defaultFlashDownloadHost();

    static QString defaultSupportEmail() { return QStringLiteral("support@lumaform.example"); }
    static QString defaultFlashDownloadHost() { return QStringLiteral("http://download.macromedia.com"); }

    // The name of the settings file inside the program folder.
    static QString fileName() { return QStringLiteral("lmf_template_editor.ini"); }

    // Reads the group [export] of `iniPath`. A missing file gives the
    // defaults. A download host that is not a plain "scheme://host[:port]"
    // (or a bare host, taken as http) is ignored, because the value is
    // written inside a quoted script string.
    static ExportSettings load(const QString &iniPath);
    static ExportSettings loadFromProgramFolder(const QString &programFolder);
};

} // namespace lmf::editor
