/*
 * Implements the scripting object that gives scripts file, text, listing, process and dialog
 * functions. A call arrives by dispatch id, is matched against the table in info() and runs a
 * bound method; invokeByRef() handles the one method that changes a caller's argument. File
 * methods turn script paths into native ones and report failure as false, empty text or a script
 * error, depending on the method. Dialog methods go through the utility dialogs, the shared save
 * form or a common-dialog object made for each call. The object itself holds no state between
 * calls here.
 */
#include "lmfsystemutilities.h"

#include "commondialog.h"
#include "fileops.h"
#include "fsopath.h"
#include "filesystemobject.h"
#include "lmfsavedlg.h"
#include "pathrules.h"
#include "utilitydialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <vector>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Handed to posix_spawnp so that a started program inherits this process's environment.
extern char **environ;

namespace lmf::utilities {

namespace av = lmf::automation;
namespace sr = lmf::scriptingruntime;
namespace fs = std::filesystem;
using av::Error;
using av::Result;
using av::Variant;
using av::VarType;

// The class id here is what DllCreateInstance compares with, and the registration entries are
// built from it, so changing it cuts off programs already registered against it.
const av::ClassInfo LmfSystemUtilities::kClass{QStringLiteral("LMF.lmfSystemUtilities"),
                                               QStringLiteral("{FCDC8AB8-0191-43F9-9AB9-A62A4858698A}"),
                                               QStringLiteral("lmfSystemUtilities")};
const QString LmfSystemUtilities::kLibraryId = QStringLiteral("{0B6F6BFE-D603-4869-A190-3E05AB42F14A}");

namespace {

// Must stay equal to id(1) in info(): invokeByRef() recognises vbGetSaveAsFolder by this number
// alone.
constexpr av::DispId kGetSaveAsFolder = LmfSystemUtilities::kBase + 1;

// An error rather than empty text, because empty text already means that the user cancelled.
Error noDialogs()
{
    return Error::vb(5, QStringLiteral("Dialogs need a desktop session"));
}

// Links are followed, so a link to a file counts and a dangling one does not. Anything that exists
// and isn't a folder passes, pipes and devices included, so a reader still has to check for a
// regular file.
bool isFile(const QString &path)
{
    std::error_code ec;
    const fs::file_status st = fs::status(sr::nativePath(path), ec);
    return !path.isEmpty() && fs::exists(st) && !fs::is_directory(st);
}

// A link to a folder counts as a folder. An error while looking, such as a missing path, gives
// false.
bool isFolder(const QString &path)
{
    std::error_code ec;
    return !path.isEmpty() && fs::is_directory(sr::nativePath(path), ec);
}

// Names in a folder as the runtime's directory function lists them with
// normal attributes (files) or the folder attribute (sub-folders): hidden
// entries left out, sorted by name since this platform's order is arbitrary.
Result<QStringList> listNames(const QString &folderName, bool folders)
{
    std::error_code ec;
    fs::directory_iterator it(sr::nativePath(folderName), ec);
    if (ec)
        return sr::errorFromCode(ec, sr::kPathNotFound);
    QStringList names;
    for (const fs::directory_entry &e : it) {
        const QString name = sr::fromNative(e.path().filename());
        if (sr::isHiddenName(name))
            continue;
        std::error_code sec;
        // The status is that of a link's target, so a link to a folder is listed among the folders
        // and not among the files.
        const fs::file_status st = e.status(sec);
        if (sec || !fs::exists(st))
            continue; // a dangling link
        if (fs::is_directory(st) == folders)
            names << name;
    }
    // QString compares by character code, so capitals come first: "B" sorts before "a".
    std::sort(names.begin(), names.end());
    return names;
}

// The common-dialog component, created by name for each call as callers of
// the original component do.
Result<av::DispatchPtr> createCommonDialog()
{
    // Going through the registry means the class must be known there; if it isn't, the registry's
    // error is passed on to the script.
    return av::ClassRegistry::instance().create(CommonDialog::kClass.progId);
}

// Sets the properties in the order given and stops at the first failure. Those already set stay
// set, which does no harm as the callers then drop the object.
Result<void> putAll(const av::DispatchPtr &cd, std::initializer_list<std::pair<const char *, Variant>> values)
{
    for (const auto &[name, value] : values)
        if (auto r = cd->put(QString::fromLatin1(name), value); !r)
            return r;
    return {};
}

// Calls a method without arguments and converts its answer to text. Empty text from the common
// dialog means it was cancelled.
Result<QString> callText(const av::DispatchPtr &cd, const char *method)
{
    auto r = cd->call(QString::fromLatin1(method));
    if (!r)
        return r.error();
    return r.value().toString();
}

// Builds a filter with one pair: description, NUL, pattern, NUL, and one more NUL that ends the
// list. The NULs are appended as QChar because a plain string literal would end at the first one.
QString nulPair(const QString &description, const QString &pattern)
{
    const QChar nul(0);
    return description + nul + pattern + nul + nul;
}

// The path taken when arguments come by value. It expects four entries, with an omitted argument
// present as a missing value, and ignores args[2] (projType). An initFolder that can't be
// converted becomes empty text here, while invokeByRef() reports an error for it.
Result<Variant> getSaveAsFolderHandler(av::Dispatch &self, std::span<const Variant> args)
{
    QString initFolder = args[0].toString().valueOr(QString());
    auto projectName = args[1].toString();
    if (!projectName)
        return projectName.error();
    auto exists = args[3].isMissing() ? Result<bool>(false) : args[3].toBool();
    if (!exists)
        return exists.error();
    // initFolder is a local copy, so a change made to it is lost here; invokeByRef() is what hands
    // it back to the caller. The cast holds because this handler is entered only in this class's
    // own table.
    auto r = static_cast<LmfSystemUtilities &>(self).vbGetSaveAsFolder(initFolder, projectName.value(), exists.value());
    if (!r)
        return r.error();
    return Variant(r.value());
}

} // namespace

LmfSystemUtilities::LmfSystemUtilities() : TableDispatch(info(), QStringLiteral("lmfSystemUtilities")) {}

// Builds the table once, on the first call, and returns the same object afterwards. Several script
// names share one method: vbRenameFolder runs vbRenameFile, vbLoadTextFile runs vbLoader, and
// vbDelAllFiles runs vbDeleteFolder, so it removes the folder as well as its files. A change to
// such a method therefore reaches all its names.
const av::InterfaceInfo &LmfSystemUtilities::info()
{
    using namespace av;
    // Shorthands for by-reference parameters: s for text, v for a value of any type that the
    // method converts itself.
    const auto s = [](const char *name) { return byRef(param(QString::fromLatin1(name), VarType::String)); };
    const auto v = [](const char *name) { return byRef(param(QString::fromLatin1(name), VarType::Variant)); };
    // Ids are offsets from kBase and are part of what callers may have stored, so they must not be
    // renumbered. The offsets 6, 30, 42 and 43 are not used.
    const auto id = [](int n) { return kBase + n; };
    static const InterfaceInfo table(QStringLiteral("_lmfSystemUtilities"), QStringLiteral("{E3053527-3A65-4286-86A2-7102CBE86321}"), {
        method(id(0), QStringLiteral("vbGetFileSize"), {v("filePath")}, VarType::String, bind<&LmfSystemUtilities::vbGetFileSize>()),
        method(id(1), QStringLiteral("vbGetSaveAsFolder"),
               {s("initFolder"), s("projectName"), byRef(opt(QStringLiteral("projType"), VarType::String)),
                byRef(opt(QStringLiteral("projExists"), VarType::Bool))},
               VarType::String, &getSaveAsFolderHandler),
        method(id(2), QStringLiteral("vbShowDlg"), {s("dlgMode"), s("initFolder"), s("projectName")}, VarType::String,
               bind<&LmfSystemUtilities::vbShowDlg>()),
        method(id(3), QStringLiteral("vbMessageBox"), {s("title"), s("message"), byRef(param(QStringLiteral("boxType"), VarType::Int16))},
               VarType::Int16, bind<&LmfSystemUtilities::vbMessageBox>()),
        method(id(4), QStringLiteral("vbRename"), {s("elementName"), s("newElementName")}, VarType::Bool,
               bind<&LmfSystemUtilities::vbRename>()),
        method(id(5), QStringLiteral("vbRenameFile"), {s("elementName"), s("newElementName")}, VarType::Bool,
               bind<&LmfSystemUtilities::vbRenameFile>()),
        method(id(7), QStringLiteral("vbRenameFolder"), {s("elementName"), s("newElementName")}, VarType::Bool,
               bind<&LmfSystemUtilities::vbRenameFile>()),
        method(id(8), QStringLiteral("vbMoveFolder"), {s("src"), s("dest")}, VarType::Bool, bind<&LmfSystemUtilities::vbMoveFolder>()),
        method(id(9), QStringLiteral("vbMoveFile"), {s("src"), s("dest")}, VarType::Bool, bind<&LmfSystemUtilities::vbMoveFile>()),
        method(id(10), QStringLiteral("vbFileExists"), {s("filename")}, VarType::Bool, bind<&LmfSystemUtilities::vbFileExists>()),
        method(id(11), QStringLiteral("vbFolderExists"), {s("FolderName")}, VarType::Bool, bind<&LmfSystemUtilities::vbFolderExists>()),
        method(id(12), QStringLiteral("vbCopyFolder"), {s("sourceFolderName"), s("destFolderName")}, VarType::Bool,
               bind<&LmfSystemUtilities::vbFolderCopy>()),
        method(id(13), QStringLiteral("vbFolderCopy"), {s("sourceFolderName"), s("destFolderName")}, VarType::Bool,
               bind<&LmfSystemUtilities::vbFolderCopy>()),
        method(id(14), QStringLiteral("vbGetTempPath"), {}, VarType::String, bind<&LmfSystemUtilities::vbGetTempPath>()),
        method(id(15), QStringLiteral("vbDeleteFolder"), {s("FolderName")}, VarType::Bool, bind<&LmfSystemUtilities::vbDeleteFolder>()),
        method(id(16), QStringLiteral("vbDelAllFiles"), {s("FolderName")}, VarType::Bool, bind<&LmfSystemUtilities::vbDeleteFolder>()),
        method(id(17), QStringLiteral("vbDeleteFile"), {s("filename")}, VarType::Bool, bind<&LmfSystemUtilities::vbDeleteFile>()),
        method(id(18), QStringLiteral("vbCreateFolder"), {s("FolderName")}, VarType::Bool, bind<&LmfSystemUtilities::vbCreateFolder>()),
        method(id(19), QStringLiteral("vbCopyFile"), {s("source"), s("dest")}, VarType::Bool, bind<&LmfSystemUtilities::vbCopyFile>()),
        method(id(20), QStringLiteral("vbSaveTextFile"), {s("filename"), s("text")}, VarType::Bool,
               bind<&LmfSystemUtilities::vbSaveTextFile>()),
        method(id(21), QStringLiteral("vbSave"), {s("filename"), s("text")}, VarType::Bool, bind<&LmfSystemUtilities::vbSaveTextFile>()),
        method(id(22), QStringLiteral("vbBackup"), {s("filename")}, VarType::Empty, bind<&LmfSystemUtilities::vbBackup>()),
        method(id(23), QStringLiteral("vbReadFile"), {s("filename")}, VarType::String, bind<&LmfSystemUtilities::vbReadFile>()),
        method(id(24), QStringLiteral("vbGetFile"), {s("filename")}, VarType::String, bind<&LmfSystemUtilities::vbGetFile>()),
        method(id(25), QStringLiteral("vbLoader"), {s("filename")}, VarType::String, bind<&LmfSystemUtilities::vbLoader>()),
        method(id(26), QStringLiteral("vbLoadTextFile"), {s("filename")}, VarType::String, bind<&LmfSystemUtilities::vbLoader>()),
        method(id(27), QStringLiteral("vbGetFilename"), {s("startFolderName"), s("startFilename")}, VarType::String,
               bind<&LmfSystemUtilities::vbGetFilename>()),
        method(id(28), QStringLiteral("vbGetSaveAsFilename"), {s("startFolderName"), s("startFilename"), s("fileType")},
               VarType::String, bind<&LmfSystemUtilities::vbGetSaveAsFilename>()),
        method(id(29), QStringLiteral("vbSelectMulti"), {s("initialFolder")}, VarType::String, bind<&LmfSystemUtilities::vbSelectMulti>()),
        method(id(31), QStringLiteral("vbListFiles"), {s("FolderName")}, VarType::String, bind<&LmfSystemUtilities::vbGetFileNames>()),
        method(id(32), QStringLiteral("vbGetFileNames"), {s("FolderName")}, VarType::String, bind<&LmfSystemUtilities::vbGetFileNames>()),
        method(id(33), QStringLiteral("vbListFolders"), {s("FolderName")}, VarType::Variant,
               bind<&LmfSystemUtilities::vbGetFolderNames>()),
        method(id(34), QStringLiteral("vbGetFolderNames"), {s("FolderName")}, VarType::Variant,
               bind<&LmfSystemUtilities::vbGetFolderNames>()),
        method(id(35), QStringLiteral("vbExecCmdInvisibleWait"), {s("execString")}, VarType::Empty,
               bind<&LmfSystemUtilities::vbExecCmdInvisibleWait>()),
        method(id(36), QStringLiteral("vbExecCmdVisibleNoWait"), {s("execString")}, VarType::Empty,
               bind<&LmfSystemUtilities::vbExecCmdVisibleNoWait>()),
        method(id(37), QStringLiteral("vbDateModified"), {v("filePath")}, VarType::Variant, bind<&LmfSystemUtilities::vbDateModified>()),
        method(id(38), QStringLiteral("vbGetSystemTempPath"), {}, VarType::String, bind<&LmfSystemUtilities::vbGetSystemTempPath>()),
        method(id(39), QStringLiteral("vbCreateTempFilename"), {}, VarType::String, bind<&LmfSystemUtilities::vbCreateTempFilename>()),
        method(id(40), QStringLiteral("samePath"), {v("pathA"), v("pathB")}, VarType::Bool, bind<&LmfSystemUtilities::samePath>()),
        method(id(41), QStringLiteral("isUsesBackSlashes"), {}, VarType::Bool, bind<&LmfSystemUtilities::isUsesBackSlashes>()),
        method(id(44), QStringLiteral("vbBrowseForFolder"), {s("strCaption")}, VarType::String,
               bind<&LmfSystemUtilities::vbBrowseForFolder>()),
    });
    return table;
}

// Lets vbGetSaveAsFolder write the shortened folder back into the caller's variable. All other ids
// go to the ordinary invoke() with a read-only view of the arguments.
Result<Variant> LmfSystemUtilities::invokeByRef(av::DispId id, av::InvokeFlags flags, std::span<Variant> args)
{
    if (id != kGetSaveAsFolder || !(flags & (av::Method | av::PropertyGet)))
        return invoke(id, flags, std::span<const Variant>(args.data(), args.size()));
    // This path bypasses the table, so the argument count and the two required arguments are
    // checked by hand. The limits must follow the entry in info(): two required, two optional.
    if (args.size() < 2 || args.size() > 4)
        return Error::vb(av::err::WrongArguments);
    if (args[0].isMissing() || args[1].isMissing())
        return Error::vb(av::err::ArgumentNotOptional);
    auto initFolder = args[0].toString();
    if (!initFolder)
        return initFolder.error();
    auto projectName = args[1].toString();
    if (!projectName)
        return projectName.error();
    bool projExists = false;
    // projExists is the fourth argument and counts as false when left out. The third, projType, is
    // accepted but not read.
    if (args.size() > 3 && !args[3].isMissing()) {
        auto b = args[3].toBool();
        if (!b)
            return b.error();
        projExists = b.value();
    }
    QString folder = initFolder.value();
    auto r = vbGetSaveAsFolder(folder, projectName.value(), projExists);
    // Written back only if the text changed, so an argument that was, say, a number keeps its own
    // type when nothing was cut.
    if (folder != initFolder.value())
        args[0] = Variant(folder);
    if (!r)
        return r.error();
    return Variant(r.value());
}

// ---- existence, sizes, dates ----

Result<QString> LmfSystemUtilities::vbGetFileSize(const Variant &filePath)
{
    // The size is returned as decimal text, so one too large for a 32-bit script integer survives:
    // 3 GiB gives "3221225472".
    auto path = filePath.toString();
    if (!path)
        return path.error();
    if (!isFile(path.value()))
        return Error::vb(sr::kFileNotFound);
    std::error_code ec;
    const auto size = fs::file_size(sr::nativePath(path.value()), ec);
    // The file may have gone, or have no size to report, even though isFile() accepted it.
    if (ec)
        return sr::errorFromCode(ec, sr::kFileNotFound);
    return QString::number(qulonglong(size));
}

Result<bool> LmfSystemUtilities::vbFileExists(const QString &filename)
{
    return isFile(filename);
}

Result<bool> LmfSystemUtilities::vbFolderExists(const QString &folderName)
{
    return isFolder(folderName);
}

Result<Variant> LmfSystemUtilities::vbDateModified(const Variant &filePath)
{
    auto path = filePath.toString();
    if (!path)
        return path.error();
    if (!isFile(path.value()))
        return Error::vb(sr::kFileNotFound);
    // The trip through nativePath() gives QFileInfo the path in this platform's form, the same one
    // isFile() tested.
    const QDateTime modified = QFileInfo(sr::fromNative(sr::nativePath(path.value()))).lastModified();
    if (!modified.isValid())
        return Error::vb(sr::kFileNotFound);
    return Variant::fromDateTime(modified);
}

// Compares the two texts as they stand, without looking at the disk: "/a/b" and "/a/b/" are
// different, and so are a link and its target.
Result<bool> LmfSystemUtilities::samePath(const Variant &pathA, const Variant &pathB)
{
    auto a = pathA.toString();
    if (!a)
        return a.error();
    auto b = pathB.toString();
    if (!b)
        return b.error();
    // Names differ by case on this platform: /x/A and /x/a are two paths.
    return a.value() == b.value();
}

// ---- rename and move ----

bool LmfSystemUtilities::vbRename(const QString &elementName, const QString &newElementName)
{
    // The runtime's rename: never onto an existing name, never across volumes.
    if (elementName.isEmpty() || newElementName.isEmpty())
        return false;
    const fs::path from = sr::nativePath(elementName);
    const fs::path to = sr::nativePath(newElementName);
    std::error_code ec;
    // symlink_status looks at the link itself, so a dangling link can be renamed and also blocks
    // its name as a target. The target has to be checked because rename() on this platform would
    // silently replace an existing file.
    if (!fs::exists(fs::symlink_status(from, ec)) || fs::exists(fs::symlink_status(to, ec)))
        return false;
    // Fails when the two paths lie on different volumes; nothing is copied as a substitute, and
    // the caller gets false.
    fs::rename(from, to, ec);
    return !ec;
}

// Also bound to vbRenameFolder, so elementName may be a folder. renameTarget() works out the full
// target from both names before vbRename() applies its checks.
bool LmfSystemUtilities::vbRenameFile(const QString &elementName, const QString &newElementName)
{
    return vbRename(elementName, renameTarget(elementName, newElementName));
}

// dest is the full new name, not a folder to move into: with an existing folder /b, moving /a/x to
// /b gives false, while /b/x works if that name is free.
bool LmfSystemUtilities::vbMoveFolder(const QString &src, const QString &dest)
{
    return isFolder(src) && vbRename(src, dest);
}

// Refuses folders, then follows the same rules as vbMoveFolder: dest is the complete new name and
// must not exist yet.
bool LmfSystemUtilities::vbMoveFile(const QString &src, const QString &dest)
{
    return isFile(src) && vbRename(src, dest);
}

// ---- copy, create, delete ----

bool LmfSystemUtilities::vbFolderCopy(const QString &sourceFolderName, const QString &destFolderName)
{
    // The target is created when missing, but one level deep only, so its parent must exist. If
    // the copy fails later, the created folder stays.
    if (!isFolder(destFolderName)) {
        std::error_code ec;
        if (!fs::create_directory(sr::nativePath(destFolderName), ec))
            return false;
    }
    sr::FileSystemObject fso;
    return fso.copyFolder(sourceFolderName, destFolderName, true).ok();
}

bool LmfSystemUtilities::vbCopyFile(const QString &source, const QString &dest)
{
    // The user is told about a missing source only when dialogs are available; without a desktop
    // session the false result is the only sign.
    if (!isFile(source)) {
        dialogs::UtilityDialogs &d = dialogs::utilityDialogs();
        if (d.available())
            d.messageBox(QStringLiteral("Copy failed because ") + source + QStringLiteral(" does not exist."), QString(), 16);
        return false;
    }
    return sr::copyFile(sr::nativePath(source), sr::nativePath(dest), true).ok();
}

void LmfSystemUtilities::vbBackup(const QString &filename)
{
    // The isFile() test keeps vbCopyFile() from showing its message for a missing file.
    // "notes.txt" is copied to "notes.txt.bak", the same name each time, and a failed copy is not
    // reported.
    if (isFile(filename))
        vbCopyFile(filename, filename + QStringLiteral(".bak"));
}

Result<bool> LmfSystemUtilities::vbCreateFolder(const QString &folderName)
{
    // An existing folder counts as success, so a script can call this repeatedly without testing
    // first.
    if (isFolder(folderName))
        return true;
    if (folderName.isEmpty())
        return Error::vb(sr::kPathNotFound);
    std::error_code ec;
    const fs::path native = sr::nativePath(folderName);
    // A file (or anything else) by that name: the make-folder statement's
    // "Path/File access error".
    if (fs::exists(fs::symlink_status(native, ec)))
        return Error::vb(sr::kPathFileAccessError);
    // Creates one level only; a missing parent is an error. create_directory() also returns false
    // with no error code when the folder appeared after the test above, so file_exists is supplied
    // in that case.
    if (!fs::create_directory(native, ec))
        return sr::errorFromCode(ec ? ec : std::make_error_code(std::errc::file_exists), sr::kPathNotFound);
    return true;
}

bool LmfSystemUtilities::vbDeleteFolder(const QString &folderName)
{
    // A missing folder or an ordinary file gives false. Otherwise the folder goes together with
    // all its contents.
    if (!isFolder(folderName))
        return false;
    // The folder's own deletion never follows a link out of it (deleteTree).
    return sr::deleteTree(sr::nativePath(folderName), false).ok();
}

bool LmfSystemUtilities::vbDeleteFile(const QString &filename)
{
    // Whatever the reason for a failure, the script sees false and not an error.
    sr::FileSystemObject fso;
    return fso.deleteFile(filename, false).ok();
}

// ---- text files ----

bool LmfSystemUtilities::vbSaveTextFile(const QString &filename, const QString &text)
{
    if (filename.isEmpty())
        return false;
    // Trim removes spaces only; the print statement ends the text with CR LF.
    qsizetype start = 0, end = text.size();
    // For "  a b  " start stops at 2 and end at 5, which leaves "a b". Tabs and line ends are
    // kept.
    while (start < end && text[start] == u' ')
        ++start;
    // Bounded by start, so a text of spaces alone becomes empty instead of running past the front.
    while (end > start && text[end - 1] == u' ')
        --end;
    // CR LF is added even if the text already ends with one, so reading a file and saving it
    // unchanged may add an empty line. The file is UTF-8 without a byte order mark.
    const QByteArray data = (text.mid(start, end - start) + QStringLiteral("\r\n")).toUtf8();
    return sr::writeFileAtomically(sr::nativePath(filename), data).ok();
}

// Reads the whole file as text without making a backup. The size limit 1 << 26 is 64 MiB (67108864
// bytes), and each failure is returned as a script error, unlike in vbLoader(), which answers a
// missing file with empty text.
Result<QString> LmfSystemUtilities::vbReadFile(const QString &filename)
{
    if (filename.isEmpty())
        return Error::vb(sr::kBadFileName);
    const fs::path native = sr::nativePath(filename);
    std::error_code ec;
    // Folders are sorted out first so that they give the "Path/File access error" and not whatever
    // reading one would produce.
    if (fs::is_directory(native, ec))
        return Error::vb(sr::kPathFileAccessError);
    // More than a script's text may hold is out of memory; a pipe or device
    // is refused before anything waits on it.
    auto bytes = sr::readRegularFile(native, qint64(1) << 26);
    if (!bytes)
        return bytes.error();
    // The bytes are decoded before joinLines() runs, since it works on text and not on bytes.
    return joinLines(sr::decodeText(bytes.value()));
}

Result<QString> LmfSystemUtilities::vbGetFile(const QString &filename)
{
    // The backup comes first, so it holds the content about to be handed out, before the script
    // can save over it. A failed backup doesn't stop the read; for a missing file nothing is
    // backed up and vbReadFile() returns the error.
    vbBackup(filename);
    return vbReadFile(filename);
}

Result<QString> LmfSystemUtilities::vbLoader(const QString &filename)
{
    // A missing file gives empty text, which the caller can't tell from an empty file. An existing
    // file is backed up by vbGetFile(), and a failure to read it is still an error.
    if (!isFile(filename))
        return QString();
    return vbGetFile(filename);
}

// ---- listings ----

Result<QString> LmfSystemUtilities::vbGetFileNames(const QString &folderName)
{
    // A missing folder and a folder without files both give empty text; an existing folder that
    // can't be opened gives an error.
    if (!isFolder(folderName))
        return QString();
    auto names = listNames(folderName, false);
    if (!names)
        return names.error();
    // The names come without their folder, in one text: "a.txt:b.txt".
    return names.value().join(u':');
}

// Same rules as vbGetFileNames(), for sub-folders. The text is wrapped in a Variant because the
// table declares that type for the method.
Result<Variant> LmfSystemUtilities::vbGetFolderNames(const QString &folderName)
{
    if (!isFolder(folderName))
        return Variant(QString());
    auto names = listNames(folderName, true);
    if (!names)
        return names.error();
    return Variant(names.value().join(u':'));
}

// ---- temporary paths ----

QString LmfSystemUtilities::vbGetTempPath() const
{
    // $TMPDIR when it names a folder we can write, else /tmp; nothing when
    // neither is usable (never "/" or the current folder).
    QString path;
    const QString fromEnv = qEnvironmentVariable("TMPDIR");
    for (const QString &candidate : {fromEnv, QStringLiteral("/tmp")}) {
        // Creating a file in a folder takes both write and search permission, hence the two flags.
        // An unset TMPDIR arrives as empty text and is skipped.
        if (!candidate.isEmpty() && QFileInfo(candidate).isDir() && ::access(QFile::encodeName(candidate).constData(), W_OK | X_OK) == 0) {
            // A relative TMPDIR is made absolute, so the result stays right if the current folder
            // changes later. "/tmp/work/" becomes "/tmp/work".
            path = QDir::cleanPath(QFileInfo(candidate).absoluteFilePath());
            break;
        }
    }
    if (path.isEmpty())
        return path;
    if (path.size() > 1 && (path.endsWith(u'/') || path.endsWith(u'\\')))
        path.chop(1);
    return path;
}

QString LmfSystemUtilities::vbGetSystemTempPath() const
{
    return vbGetTempPath();
}

QString LmfSystemUtilities::vbCreateTempFilename() const
{
    // Without this test an empty folder text would reach createUniqueFile() and could stand for
    // the current folder. Empty text is also the answer when the file can't be made.
    if (vbGetSystemTempPath().isEmpty())
        return QString();
    return sr::createUniqueFile(vbGetSystemTempPath(), QStringLiteral("vbn")).valueOr(QString());
}

// ---- processes ----

void LmfSystemUtilities::vbExecCmdInvisibleWait(const QString &execString)
{
    // No shell: the line is split as the original platform splits it, so a
    // quoted name taken from elsewhere is never run as commands.
    const QStringList parts = splitCommandLine(execString);
    // An empty command does nothing and reports nothing, like the other failures in this method.
    if (parts.isEmpty() || parts.front().isEmpty())
        return;
    std::vector<QByteArray> encoded;
    // Only the program name is converted to a native path; the arguments go through unchanged as
    // UTF-8. QByteArray copies the characters, which matters because the string they come from
    // ends with this statement.
    encoded.push_back(sr::nativePath(parts.front()).string().c_str());
    for (qsizetype i = 1; i < parts.size(); ++i)
        encoded.push_back(parts[i].toUtf8());
    // The pointers lead into the arrays held by encoded, so encoded must not change or go away
    // until the program has been started.
    std::vector<char *> argv;
    for (QByteArray &a : encoded)
        argv.push_back(a.data());
    // The end of the argument list is marked by a null pointer, which posix_spawnp requires.
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return;
    if (posix_spawnattr_init(&attr) != 0) {
        // The file actions were already initialised, so they have to be released on this way out
        // too.
        posix_spawn_file_actions_destroy(&actions);
        return;
    }
    // A hidden window has no console: nothing to read, and what it prints
    // goes to standard error, never into a caller's result on standard
    // output. Its own process group lets whoever ends the caller (a time
    // limit) end everything it started.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
    // Ignored signals and the signal mask pass to a new program. These are reset so that, for
    // example, a SIGPIPE ignored by this process still ends the child in the usual way.
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int sig : {SIGPIPE, SIGINT, SIGTERM, SIGQUIT, SIGHUP, SIGCHLD})
        sigaddset(&defaults, sig);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setsigmask(&attr, &none);
    // Group 0 means a new group whose number is the child's own process id.
    posix_spawnattr_setpgroup(&attr, 0);
    // The attributes set above take effect only when their flags are given here, so each new
    // attribute needs its flag too.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    pid_t pid = -1;
    // A name without a slash is looked up in PATH. The error comes back as the return value, not
    // in errno, and pid is usable only if that value is zero.
    const int rc = posix_spawnp(&pid, argv[0], &actions, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return;
    int status = 0;
    // A signal can interrupt the wait, so it is repeated on EINTR; any other error, such as no
    // such child, ends it. Only the started program is waited for, not what it leaves running, and
    // its exit status is dropped.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

// Starts a program and returns at once; the program may outlive this process. An empty command or
// an unknown program is passed over without an error.
void LmfSystemUtilities::vbExecCmdVisibleNoWait(const QString &execString)
{
    const QStringList parts = splitCommandLine(execString);
    if (parts.isEmpty() || parts.front().isEmpty())
        return;
    QString program = sr::fromNative(sr::nativePath(parts.front()));
    // A bare name is searched for in PATH, and nothing starts if it isn't found. A name with a
    // slash is taken as a path.
    if (!program.contains(u'/')) {
        program = QStandardPaths::findExecutable(program);
        if (program.isEmpty())
            return;
    }
    QProcess::startDetached(program, parts.mid(1));
}

// ---- dialogs ----

Result<QString> LmfSystemUtilities::vbShowDlg(const QString &dlgMode, const QString &initFolder, const QString &projectName)
{
    dialogs::UtilityDialogs &d = dialogs::utilityDialogs();
    if (!d.available())
        return noDialogs();
    LmfSaveDlg &form = LmfSaveDlg::instance();
    // The form is shared and still holds the last showing's values, so it must be prepared before
    // it is run. A false answer means that the folder doesn't exist.
    if (!form.prepare(dlgMode, initFolder, projectName))
        return Error::vb(sr::kPathNotFound);
    d.execForm(form);
    // Read after execForm() because the buttons set the flag during the showing. Cancelling is not
    // an error: it gives empty text.
    if (form.cancelled())
        return QString();
    return showDlgResult(form.folder(), form.title());
}

Result<QString> LmfSystemUtilities::vbGetSaveAsFolder(QString &initFolder, const QString &projectName, bool projExists)
{
    dialogs::UtilityDialogs &d = dialogs::utilityDialogs();
    // Tested here although vbShowDlg() tests it too: otherwise a missing desktop session would
    // come back as a failure below and be reported as a missing folder.
    if (!d.available())
        return noDialogs();
    QString mode = QStringLiteral("New Project");
    if (projExists) {
        // initFolder is the caller's variable, so this cut is visible outside and is what
        // invokeByRef() copies back. It happens before the dialog, so it stays even if the user
        // cancels.
        initFolder = cutAfterLastSeparator(initFolder);
        mode = QStringLiteral("Save Project As...");
    }
    auto r = vbShowDlg(mode, initFolder, projectName);
    // The remaining failure is a folder that doesn't exist. The user is told and the script gets
    // empty text, the same as after a cancel.
    if (!r) {
        d.messageBox(QStringLiteral("Folder '") + initFolder + QStringLiteral("' doesn't exist."), QString(), 0);
        return QString();
    }
    return r;
}

Result<int16_t> LmfSystemUtilities::vbMessageBox(const QString &title, const QString &message, int16_t boxType)
{
    dialogs::UtilityDialogs &d = dialogs::utilityDialogs();
    if (!d.available())
        return noDialogs();
    // The script passes title before message, while the dialog takes message first, so the two
    // change places here. The answer is narrowed to the 16-bit type the table declares.
    return int16_t(d.messageBox(message, title, boxType));
}

Result<QString> LmfSystemUtilities::vbBrowseForFolder(const QString &caption)
{
    dialogs::UtilityDialogs &d = dialogs::utilityDialogs();
    if (!d.available())
        return noDialogs();
    // No choice becomes empty text, so the script needs no separate test for a cancel.
    return d.browseForFolder(caption).value_or(QString());
}

Result<QString> LmfSystemUtilities::vbGetFilename(const QString &startFolderName, const QString &startFilename)
{
    auto cd = createCommonDialog();
    if (!cd)
        return cd.error();
    // The flags leave out the 0x200 bit (kAllowMultiSelect), so the answer is a single path and
    // can be tested as a file below.
    if (auto r = putAll(cd.value(), {{"InitialDir", startFolderName},
                                     {"Flags", int32_t(2621444)},
                                     {"DefaultExt", "xml"},
                                     {"DialogTitle", "Open"},
                                     {"filename", startFilename},
                                     {"Filter", nulPair(QStringLiteral("Lumaform Files (*.xml)"), QStringLiteral("*.*"))}});
        !r)
        return r.error();
    auto answer = callText(cd.value(), "ShowOpenDialog");
    // An error and the empty text of a cancel go back unchanged, so a cancel doesn't bring up the
    // message below.
    if (!answer || answer.value().isEmpty())
        return answer;
    // A user can type a name that doesn't exist. That is reported and then treated like a cancel.
    if (!isFile(answer.value())) {
        dialogs::utilityDialogs().messageBox(QStringLiteral("The file selected file does not exist:") + QStringLiteral("\r\n") +
                                                 answer.value(),
                                             QString(), 16);
        return QString();
    }
    return answer.value().trimmed();
}

Result<QString> LmfSystemUtilities::vbGetSaveAsFilename(const QString &startFolderName, const QString &startFilename,
                                                        const QString &fileType)
{
    auto cd = createCommonDialog();
    if (!cd)
        return cd.error();
    // fileType is the description shown for the filter, not a pattern; the pattern is fixed to
    // "*.*". FilterIndex 1 selects the first pair, the only one here.
    if (auto r = putAll(cd.value(), {{"InitialDir", startFolderName},
                                     {"Flags", int32_t(2629644)},
                                     {"DefaultExt", "xml"},
                                     {"Filter", nulPair(fileType, QStringLiteral("*.*"))},
                                     {"FilterIndex", int16_t(1)},
                                     {"DialogTitle", "Save As"},
                                     {"filename", startFilename}});
        !r)
        return r.error();
    // The path is returned without an existence test, since a name to save under may well be new.
    // Nothing is written here.
    return callText(cd.value(), "ShowSaveAsDialog");
}

Result<QString> LmfSystemUtilities::vbSelectMulti(const QString &initialFolder)
{
    auto cd = createCommonDialog();
    if (!cd)
        return cd.error();
    // These flags are the ones of vbGetFilename() plus 512, the 0x200 bit that allows several
    // files (2621444 + 512 = 2621956). Without it selectMultiResult() would not get a list.
    if (auto r = putAll(cd.value(), {{"InitialDir", initialFolder},
                                     {"Flags", int32_t(2621956)},
                                     {"DefaultExt", "jpg"},
                                     {"DialogTitle", "Select one or more images"},
                                     {"filename", QString()},
                                     {"Filter", nulPair(QStringLiteral("Image Files (*.jpg)"), QStringLiteral("*.*"))}});
        !r)
        return r.error();
    auto answer = callText(cd.value(), "ShowOpenDialog");
    if (!answer)
        return answer;
    // With several files the answer is the folder, then each name, separated by NULs;
    // selectMultiResult() turns that into the text for the script. A cancelled dialog also passes
    // through it, as empty text.
    return selectMultiResult(answer.value());
}

} // namespace lmf::utilities
