#pragma once

#include "elementrecord.h"
#include "exportsettings.h"
#include "generalfunctions.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace lmf::dialogs {
class DialogService;
}

namespace lmf::editor {

// Writes a template package: the folder, the four generated texts and the
// image copies, in the package's order. Text files are replaced without
// asking; copies go through the overwrite prompt, whose "Yes To All" and
// "No To All" hold for the whole run of the editor. A file that cannot be
// written or copied is reported by the file helpers and the export goes on
// with the others; at the end one message lists every file that failed, and
// the export counts as failed. A frame image outside the program folder
// whose content is not an image is not copied (one message lists them). Any
// other failure shows the general failure message and stops the export,
// leaving what was written in place.
class PackageWriter
{
public:
    // Reads the document once; called after the package folder exists.
    using DocumentReader = std::function<QList<ElementRecord>()>;
    // Told before each image copy: `done` copies of `total` are behind, and
    // once more with done == total after the last one.
    using Progress = std::function<void(int done, int total)>;

    PackageWriter(dialogs::DialogService &dialogs, generalFunctions::ConsoleSink console, QString programFolder,
                  ExportSettings settings);

    // Exports template `name` into `folder` (the package goes to
    // folder/name) with the images of `buttonLibrary`. Returns true when
    // every file was written or copied (or left alone on purpose).
    bool write(const QString &folder, const QString &name, const QString &buttonLibrary,
               const DocumentReader &readDocument);

    void setProgress(Progress progress) { m_progress = std::move(progress); }

    // The files the last write() wrote or copied (skipped copies and files
    // left alone do not count), and the package folder it wrote into.
    int writtenFiles() const { return m_writtenFiles; }
    const QString &packageFolder() const { return m_packageFolder; }

    // The targets the last write() could not write, in order.
    const QStringList &failedFiles() const { return m_failedFiles; }
    // The sources it did not copy because they are no images.
    const QStringList &notImages() const { return m_notImages; }

private:
    bool writeText(const QString &target, const QString &text);
    bool isInsideProgramFolder(const QString &path) const;
    void writeFiles(const QString &packageFolder, const QString &name, const QString &buttonLibrary,
                    const DocumentReader &readDocument);

    dialogs::DialogService &m_dialogs;
    generalFunctions::ConsoleSink m_console;
    QString m_programFolder;
    ExportSettings m_settings;
    QStringList m_failedFiles;
    QStringList m_notImages;
    Progress m_progress;
    int m_writtenFiles = 0;
    QString m_packageFolder;
};

} // namespace lmf::editor
