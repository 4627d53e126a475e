#pragma once

#include "elementrecord.h"

#include <QList>
#include <QString>

namespace lmf::dialogs {
class DialogService;
}

// The rules of the export command, kept out of the dialog so tests call them
// without a window. Paths are native ("/"); folders may be given with or
// without a trailing "/".
namespace lmf::editor::exportRules {

// The messages and question of the export.
inline const QString kEmptyNameMessage = QStringLiteral("Please enter a name for your template.");
inline const QString kLettersOnlyMessage =
    QStringLiteral("Template names need to consist of Alphabetic characters only.");
inline const QString kAlreadyExistsQuestion = QStringLiteral(
    "A template of this name already exists in this location. Do you want to overwrite this template?");
inline const QString kAlreadyExistsTitle = QStringLiteral("Already Exists");
inline const QString kMissingFolderMessage = QStringLiteral("Error: This folder doesn't seem to exist");
// The general failure message; the support address follows it.
QString failureMessage(const QString &supportEmail);

// The entry `name` of `folder`, matched exactly or else ignoring letter case
// (templates made on Windows name "Images" and "images" alike); empty when
// the folder holds no such entry.
QString childIgnoringCase(const QString &folder, const QString &name);

// The export dialog's first folder: the program folder's parent, then its
// "objects" folder if there is one, then "template" inside the result if
// there is one (letter case ignored for both).
QString defaultExportFolder(const QString &programFolder);

// What "OK" in the export dialog does with the name field's text and the
// folder list's folder.
enum class OkAction {
    Accept, // export with `name`
    Stay,   // the dialog stays open (with `name` in the field when corrected)
    Cancel, // the dialog ends as "Cancel" does
};
struct OkDecision {
    OkAction action;
    QString name; // the letters-only name
};
// Keeps only the letters; an empty name and a corrected name are reported
// with their messages, an existing package folder (or file) is asked about
// with "Already Exists" (Yes goes on, No stays, Cancel cancels).
OkDecision decideOk(dialogs::DialogService &dialogs, const QString &fieldText, const QString &folder);

// One file of the package, in the order the export writes them.
struct PackageFile {
    enum class Kind { Descriptor, LayoutStylesheet, LookStylesheet, ScriptClass, Copy };
    Kind kind;
    QString target;
    QString source; // Copy only
};

// The button library's folder: the program folder's images/buttons/<library>.
QString buttonLibraryFolder(const QString &programFolder, const QString &buttonLibrary);
// The preview thumbnail in the program folder: Images/thmb-template.jpg.
QString thumbnailSource(const QString &programFolder);
// The file an image reference names: "url(path)" gives path, a "file://" URL
// its decoded path, anything else is taken as it is.
QString imageSourcePath(const QString &backgroundImage);

// The package of template `name` in `packageFolder`: the descriptor,
// Layout.css, Look.css and the script class, then copies into Images/ of
// every frame's background image (not the Viewer's), in document order, and
// of every file of the button library (sorted by name), then the thumbnail.
// Copies whose source is missing stay in the plan; the copy skips them.
QList<PackageFile> packagePlan(const QString &packageFolder, const QString &name,
                               const QList<ElementRecord> &records, const QString &programFolder,
                               const QString &buttonLibrary);

} // namespace lmf::editor::exportRules
