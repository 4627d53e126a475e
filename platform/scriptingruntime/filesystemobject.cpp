/*
 * Gives scripts a file-system object: a dispatch table maps names and ids to members, which check
 * their arguments, convert paths with nativePath and leave most of the disk work to the fileops
 * functions or TextStream. Delete, move and copy share one route. expand turns the source into a
 * complete list of paths, forEachTransfer picks a target for each where there is a destination,
 * and a small function handles one path at a time until one fails. Members that take paths apart
 * only compute text, while the existence tests follow links.
 */
#include "filesystemobject.h"

#include "fileops.h"
#include "fsoitems.h"
#include "fsopath.h"
#include "textstream.h"

#include <QDir>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStorageInfo>

#include <algorithm>

namespace lmf::scriptingruntime {

namespace av = lmf::automation;
using av::DispatchPtr;
using av::Result;
using av::Variant;
using av::VarType;

namespace {

enum class Want { Files, Folders };

bool isKind(const fs::path &p, Want want)
{
    std::error_code ec;
    // Follows links, so a link to a folder is a folder and a dangling link is neither kind. Files
    // takes in whatever else exists, pipes and devices included.
    const fs::file_status st = fs::status(p, ec);
    return want == Want::Folders ? fs::is_directory(st) : (fs::exists(st) && !fs::is_directory(st));
}

// The paths a source names: itself, or with wildcards the matching entries of
// its folder in name order. Errors: a missing folder 76; nothing matching
// 53 for files, 76 for folders.
Result<std::vector<QString>> expand(const QString &spec, Want want)
{
    const int missing = want == Want::Files ? kFileNotFound : kPathNotFound;
    if (spec.isEmpty())
        return Error::vb(missing);
    if (!hasWildcards(spec)) {
        if (!isKind(nativePath(spec), want))
            return Error::vb(missing);
        return std::vector<QString>{spec};
    }
    // docs/a*.txt splits at 4 into folder docs and pattern a*.txt. With the separator at 0,
    // left(1) keeps the slash, where left(0) would be empty. For a bare *.txt there is no
    // separator: the folder is the current one and mid(0) is the whole spec.
    const qsizetype sep = lastSeparator(spec);
    const QString folder = sep < 0 ? QStringLiteral(".") : (sep == 0 ? spec.left(1) : spec.left(sep));
    const QString pattern = spec.mid(sep + 1);
    std::error_code ec;
    fs::directory_iterator it(nativePath(folder), ec);
    if (ec)
        return Error::vb(kPathNotFound);
    QStringList names;
    for (const fs::directory_entry &e : it) {
        // The kind is tested too, so *.txt for files passes over a folder named old.txt.
        const QString name = fromNative(e.path().filename());
        if (matchesWildcard(name, pattern) && isKind(e.path(), want))
            names << name;
    }
    if (names.isEmpty())
        return Error::vb(missing);
    // A directory walk promises no order. This one goes by character code, so B comes before a.
    std::sort(names.begin(), names.end());
    std::vector<QString> paths;
    // The folder text is put back as the caller wrote it, separator included: docs/a*.txt yields
    // docs/ab.txt, a bare pattern yields bare names.
    for (const QString &name : names)
        paths.push_back(sep < 0 ? name : spec.left(sep + 1) + name);
    return paths;
}

bool endsWithSeparator(const QString &path)
{
    return !path.isEmpty() && isSeparator(path.back());
}

// Where one source goes: into dest when dest is a folder named with a
// trailing separator (or when several sources are copied), else dest itself.
QString targetFor(const QString &source, const QString &dest, bool intoFolder)
{
    if (!intoFolder)
        return dest;
    // Source a/x.txt with dest out/ gives out/x.txt by plain appending; when dest has no separator
    // at its end, buildPath joins the two.
    return endsWithSeparator(dest) ? dest + fileName(source) : buildPath(dest, fileName(source));
}

// A copy whose destination lies inside its source would never end.
bool isInside(const fs::path &inner, const fs::path &outer)
{
    std::error_code ec;
    // Canonical forms resolve links and dot-dot parts as far as the path exists, so another
    // spelling of the same place is recognised, even for a target not yet created.
    const fs::path a = fs::weakly_canonical(inner, ec);
    const fs::path b = fs::weakly_canonical(outer, ec);
    auto ai = a.begin();
    // Compares whole components, so /a/bc is not inside /a/b, while /a/b/c is. Reaching the end of
    // outer means inside, so a path also counts as inside itself.
    for (auto bi = b.begin(); bi != b.end(); ++bi, ++ai) {
        if (bi->empty())
            continue;
        if (ai == a.end() || *ai != *bi)
            return false;
    }
    return true;
}

} // namespace

FileSystemObject::FileSystemObject() : RuntimeDispatch(info(), QStringLiteral("FileSystemObject")) {}

const av::InterfaceInfo &FileSystemObject::info()
{
    using namespace av;
    const auto s = [](const char *name) { return param(QString::fromLatin1(name), VarType::String); };
    // Built once, at the first call. The value in opt stands for an argument the script leaves
    // out, so CopyFile overwrites and DeleteFile spares read-only files unless told otherwise.
    static const InterfaceInfo table(QStringLiteral("IFileSystem3"), QStringLiteral("{2A0B9D10-4B87-11D3-A97A-00104B365C9F}"), {
        propGet(10010, QStringLiteral("Drives"), {}, VarType::Object, bind<&FileSystemObject::drives>()),
        method(10000, QStringLiteral("BuildPath"), {s("Path"), s("Name")}, VarType::String, bind<&FileSystemObject::buildPathOf>()),
        method(10004, QStringLiteral("GetDriveName"), {s("Path")}, VarType::String, bind<&FileSystemObject::driveName>()),
        method(10005, QStringLiteral("GetParentFolderName"), {s("Path")}, VarType::String,
               bind<&FileSystemObject::parentFolderNameOf>()),
        method(10006, QStringLiteral("GetFileName"), {s("Path")}, VarType::String, bind<&FileSystemObject::fileNameOf>()),
        method(10007, QStringLiteral("GetBaseName"), {s("Path")}, VarType::String, bind<&FileSystemObject::baseNameOf>()),
        method(10008, QStringLiteral("GetExtensionName"), {s("Path")}, VarType::String,
               bind<&FileSystemObject::extensionNameOf>()),
        method(10002, QStringLiteral("GetAbsolutePathName"), {s("Path")}, VarType::String,
               bind<&FileSystemObject::absolutePathName>()),
        method(10003, QStringLiteral("GetTempName"), {}, VarType::String, bind<&FileSystemObject::tempName>()),
        method(10015, QStringLiteral("DriveExists"), {s("DriveSpec")}, VarType::Bool, bind<&FileSystemObject::driveExists>()),
        method(10016, QStringLiteral("FileExists"), {s("FileSpec")}, VarType::Bool, bind<&FileSystemObject::fileExists>()),
        method(10017, QStringLiteral("FolderExists"), {s("FolderSpec")}, VarType::Bool, bind<&FileSystemObject::folderExists>()),
        method(10011, QStringLiteral("GetDrive"), {s("DriveSpec")}, VarType::Object, bind<&FileSystemObject::getDrive>()),
        method(10012, QStringLiteral("GetFile"), {s("FilePath")}, VarType::Object, bind<&FileSystemObject::getFile>()),
        method(10013, QStringLiteral("GetFolder"), {s("FolderPath")}, VarType::Object, bind<&FileSystemObject::getFolder>()),
        method(10014, QStringLiteral("GetSpecialFolder"), {param(QStringLiteral("SpecialFolder"), VarType::Int32)},
               VarType::Object, bind<&FileSystemObject::specialFolder>()),
        method(1200, QStringLiteral("DeleteFile"), {s("FileSpec"), opt(QStringLiteral("Force"), VarType::Bool, false)},
               VarType::Empty, bind<&FileSystemObject::deleteFile>()),
        method(1201, QStringLiteral("DeleteFolder"), {s("FolderSpec"), opt(QStringLiteral("Force"), VarType::Bool, false)},
               VarType::Empty, bind<&FileSystemObject::deleteFolder>()),
        method(1204, QStringLiteral("MoveFile"), {s("Source"), s("Destination")}, VarType::Empty,
               bind<&FileSystemObject::moveFile>()),
        method(1205, QStringLiteral("MoveFolder"), {s("Source"), s("Destination")}, VarType::Empty,
               bind<&FileSystemObject::moveFolder>()),
        method(1202, QStringLiteral("CopyFile"), {s("Source"), s("Destination"), opt(QStringLiteral("OverWriteFiles"), VarType::Bool, true)},
               VarType::Empty, bind<&FileSystemObject::copyFile>()),
        method(1203, QStringLiteral("CopyFolder"), {s("Source"), s("Destination"), opt(QStringLiteral("OverWriteFiles"), VarType::Bool, true)},
               VarType::Empty, bind<&FileSystemObject::copyFolder>()),
        method(1206, QStringLiteral("CreateFolder"), {s("Path")}, VarType::Object, bind<&FileSystemObject::createFolder>()),
        method(1101, QStringLiteral("CreateTextFile"), {s("FileName"), opt(QStringLiteral("Overwrite"), VarType::Bool, true),
                                                        opt(QStringLiteral("Unicode"), VarType::Bool, false)},
               VarType::Object, bind<&FileSystemObject::createTextFile>()),
        method(1100, QStringLiteral("OpenTextFile"), {s("FileName"), opt(QStringLiteral("IOMode"), VarType::Int32, 1),
                                                      opt(QStringLiteral("Create"), VarType::Bool, false),
                                                      opt(QStringLiteral("Format"), VarType::Int32, 0)},
               VarType::Object, bind<&FileSystemObject::openTextFile>()),
    });
    return table;
}

// Named apart from the free buildPath, which a member of the same name would hide from the call
// inside.
QString FileSystemObject::buildPathOf(const QString &path, const QString &name) const
{
    return buildPath(path, name);
}

QString FileSystemObject::driveName(const QString &path) const
{
    // A drive letter or a network share at the start; plain paths have no drive here.
    static const QRegularExpression re(QStringLiteral("^([A-Za-z]:|[\\\\/]{2}[^\\\\/]+[\\\\/][^\\\\/]+)"));
    // C:\a gives C:, \\srv\share\x gives \\srv\share, and /home/x gives an empty text. A server
    // name without a share does not match.
    const auto m = re.match(path);
    return m.hasMatch() ? m.captured(1) : QString();
}

// The table binds members, so these free path functions get a forwarding member each.
QString FileSystemObject::parentFolderNameOf(const QString &path) const { return parentFolderName(path); }
QString FileSystemObject::fileNameOf(const QString &path) const { return fileName(path); }
QString FileSystemObject::baseNameOf(const QString &path) const { return baseName(path); }
QString FileSystemObject::extensionNameOf(const QString &path) const { return extensionName(path); }
QString FileSystemObject::absolutePathName(const QString &path) const { return absolutePath(path); }

QString FileSystemObject::tempName() const
{
    // The bound 0x100000 allows at most five hexadecimal digits, and the padding makes it exactly
    // five: 0x1A2B gives rad01A2B.tmp. Only a name is made; no file is created, and no existing
    // one is looked for.
    const QString digits = QString::number(QRandomGenerator::global()->bounded(0x100000), 16).toUpper();
    return QStringLiteral("rad%1.tmp").arg(digits.rightJustified(5, u'0'));
}

bool FileSystemObject::driveExists(const QString &spec) const
{
    if (spec.isEmpty())
        return false;
    // QStorageInfo finds the volume that holds a path, so a folder on a mounted volume passes as
    // well as the volume's root.
    const QStorageInfo volume(QString(spec).replace(u'\\', u'/'));
    return volume.isValid() && volume.isReady();
}

bool FileSystemObject::fileExists(const QString &path) const
{
    return !path.isEmpty() && isKind(nativePath(path), Want::Files);
}

bool FileSystemObject::folderExists(const QString &path) const
{
    return !path.isEmpty() && isKind(nativePath(path), Want::Folders);
}

Result<Variant> FileSystemObject::getDrive(const QString &spec) const
{
    // An empty spec is answered without asking makeDrive, with the same error as a drive it cannot
    // find.
    DispatchPtr d = spec.isEmpty() ? nullptr : makeDrive(spec);
    if (!d)
        return Error::vb(68); // "Device unavailable"
    return Variant(d);
}

Result<Variant> FileSystemObject::getFile(const QString &path) const
{
    if (!fileExists(path))
        return Error::vb(kFileNotFound);
    // The object gets an absolute path, so a later change of the current folder does not redirect
    // it.
    return Variant(makeFile(absolutePath(path)));
}

Result<Variant> FileSystemObject::getFolder(const QString &path) const
{
    if (!folderExists(path))
        return Error::vb(kPathNotFound);
    return Variant(makeFolder(absolutePath(path)));
}

Result<Variant> FileSystemObject::specialFolder(int32_t which) const
{
    // 0 the system's folder, 1 its libraries, 2 the temporary folder.
    switch (which) {
    case 0: return Variant(makeFolder(QStringLiteral("/usr")));
    case 1: return Variant(makeFolder(QDir(QStringLiteral("/usr/lib")).exists() ? QStringLiteral("/usr/lib") : QStringLiteral("/usr")));
    case 2: return Variant(makeFolder(QDir::cleanPath(QDir::tempPath())));
    default: return Error::vb(5);
    }
}

namespace {

// Runs `each` on every path `spec` expands to, stopping at the first failure.
template <typename Each>
Result<void> forEachMatch(const QString &spec, Want want, Each each)
{
    // The list is complete before the first call, so the callback may delete files without
    // disturbing a directory walk. Paths handled before a failure stay handled.
    auto paths = expand(spec, want);
    if (!paths)
        return paths.error();
    for (const QString &p : paths.value())
        if (auto r = each(p); !r)
            return r;
    return {};
}

// As forEachMatch, handing `each` the target of every match in `dest`: into
// the folder `dest` when it ends with a separator or `source` has
// wildcards (a folder that must exist), else `dest` itself.
template <typename Each>
Result<void> forEachTransfer(const FileSystemObject &fso, const QString &source, const QString &dest, Want want,
                             Each each)
{
    // Expanded before dest is looked at, so when both are missing the source's error is the one
    // reported.
    auto paths = expand(source, want);
    if (!paths)
        return paths.error();
    // Copying docs/a*.txt to out goes into the folder out even without a separator, and gives 76
    // if out does not exist. Copying a.txt to out makes out itself the target, so if out is a
    // folder and overwriting is on, copyFile answers 70.
    const bool into = endsWithSeparator(dest) || hasWildcards(source);
    if (into && !fso.folderExists(dest))
        return Error::vb(kPathNotFound);
    for (const QString &p : paths.value())
        if (auto r = each(p, targetFor(p, dest, into)); !r)
            return r;
    return {};
}

} // namespace

Result<void> FileSystemObject::deleteFile(const QString &spec, bool force)
{
    return forEachMatch(spec, Want::Files, [force](const QString &p) -> Result<void> {
        const fs::path native = nativePath(p);
        // Needed because remove asks for write access to the folder, not to the file, and would
        // delete a read-only file. Matches earlier in name order are already gone by then.
        if (!force && isReadOnly(native))
            return Error::vb(kPermissionDenied);
        std::error_code ec;
        if (!fs::remove(native, ec) && ec)
            return errorFromCode(ec, kFileNotFound);
        return {};
    });
}

Result<void> FileSystemObject::deleteFolder(const QString &spec, bool force)
{
    QString s = spec;
    // Trailing separators go so that the last part names the folder: logs/a*b/ would leave expand
    // an empty pattern. A lone separator is kept, as it is the whole path.
    while (s.size() > 1 && endsWithSeparator(s))
        s.chop(1);
    return forEachMatch(s, Want::Folders, [force](const QString &p) { return deleteTree(nativePath(p), force); });
}

Result<void> FileSystemObject::moveFile(const QString &source, const QString &dest)
{
    // There is no overwrite choice here: moveEntry refuses a taken target with 58, and files moved
    // before that stay moved.
    return forEachTransfer(*this, source, dest, Want::Files, [](const QString &p, const QString &target) {
        return moveEntry(nativePath(p), nativePath(target));
    });
}

Result<void> FileSystemObject::moveFolder(const QString &source, const QString &dest)
{
    return forEachTransfer(*this, source, dest, Want::Folders, [](const QString &p, const QString &target) -> Result<void> {
        // Moving /a to /a/b gives 70 here; left to rename, it would fail as an invalid argument,
        // which errorFromCode turns into 57. As a path counts as inside itself, moving a folder
        // onto itself gives 70 too, not 58.
        if (isInside(nativePath(target), nativePath(p)))
            return Error::vb(kPermissionDenied);
        return moveEntry(nativePath(p), nativePath(target));
    });
}

Result<void> FileSystemObject::copyFile(const QString &source, const QString &dest, bool overwrite)
{
    return forEachTransfer(*this, source, dest, Want::Files, [overwrite](const QString &p, const QString &target) {
        // Qualified, because inside this class copyFile alone means the member that takes script
        // paths.
        return scriptingruntime::copyFile(nativePath(p), nativePath(target), overwrite);
    });
}

Result<void> FileSystemObject::copyFolder(const QString &source, const QString &dest, bool overwrite)
{
    // Without its trailing separator the source's last part can serve as a name: src/ copied to
    // out/ lands in out/src. Copied to out, its content goes straight into out.
    QString s = source;
    while (s.size() > 1 && endsWithSeparator(s))
        s.chop(1);
    return forEachTransfer(*this, s, dest, Want::Folders, [overwrite](const QString &p, const QString &target) -> Result<void> {
        // Checked for each match before copyTree creates anything, since the target folder would
        // become part of the source being walked.
        if (isInside(nativePath(target), nativePath(p)))
            return Error::vb(kPermissionDenied);
        return copyTree(nativePath(p), nativePath(target), overwrite);
    });
}

Result<Variant> FileSystemObject::createFolder(const QString &path)
{
    if (path.isEmpty())
        return Error::vb(5);
    const fs::path native = nativePath(path);
    std::error_code ec;
    // symlink_status makes a dangling link count as taken as well. Only one level is created
    // below, so a missing parent gives 76.
    if (fs::exists(fs::symlink_status(native, ec)))
        return Error::vb(kFileAlreadyExists);
    if (!fs::create_directory(native, ec))
        return errorFromCode(ec, kPathNotFound);
    return Variant(makeFolder(absolutePath(path)));
}

Result<Variant> FileSystemObject::createTextFile(const QString &path, bool overwrite, bool unicode)
{
    // The file may always be created. The last argument is overwrite turned round: true when an
    // existing file must not be replaced.
    auto s = TextStream::open(path, TextStream::ForWriting, true, unicode ? TextStream::FormatUnicode : TextStream::FormatAscii,
                              !overwrite);
    if (!s)
        return s.error();
    return Variant(DispatchPtr(s.value()));
}

Result<Variant> FileSystemObject::openTextFile(const QString &path, int32_t mode, bool create, int32_t format)
{
    // Checked before the cast below, which would take other numbers without complaint; only -2, -1
    // and 0 pass.
    if (format < -2 || format > 0)
        return Error::vb(5);
    auto s = TextStream::open(path, TextStream::Mode(mode), create, TextStream::Format(format));
    if (!s)
        return s.error();
    return Variant(DispatchPtr(s.value()));
}

Variant FileSystemObject::drives() const
{
    return Variant(makeDrives());
}

} // namespace lmf::scriptingruntime
