#pragma once

#include <QString>
#include <QStringList>

namespace lmf::browser {
class WebBrowser;
}

namespace lmf::editor {

struct BatchExportOptions
{
    QString projectPath;
    QString name;   // the template's name, as typed into the export dialog
    QString folder; // the package goes to folder/name
    // Existing images are kept (as "No To All") instead of replaced ("Yes To All").
    bool keepExisting = false;
};

struct BatchExportResult
{
    bool ok = false;
    QStringList filesWritten;
    // What stopped the export, or problems that did not (in order).
    QStringList messages;
};

// `lmf_template_editor --export-template`: opens the project as "Open
// Project..." does on the page of `browser` (which need not be shown) and
// writes the template package as "Export Template" does. Nothing is asked.
BatchExportResult exportTemplate(browser::WebBrowser &browser, const QString &programFolder,
                                 const BatchExportOptions &options);

} // namespace lmf::editor
