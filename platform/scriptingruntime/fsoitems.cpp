/*
 * Builds the objects a script gets for files, folders, drives and collections of them, on top of
 * std::filesystem and Qt. FileItem and FolderItem derive from Item, which holds a path rather than
 * an open handle, so methods such as size and remove first run check() and report an entry that
 * has gone as an error. Script calls reach the methods through static tables that tie ids and
 * names to bound member functions. The make functions at the end create the objects, and the
 * classes call them too when one item leads to another. ItemCollection and DriveCollection take a
 * list of names at construction and make fresh items from it on request.
 */
#include "fsoitems.h"

#include "fileops.h"
#include "fsopath.h"
#include "runtimedispatch.h"
#include "textstream.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QStorageInfo>

#include <algorithm>

namespace lmf::scriptingruntime {

namespace av = lmf::automation;
using av::DispatchPtr;
using av::Result;
using av::Variant;
using av::VarType;

// Reports no errors: a path whose status cannot be read still comes out with AttrArchive, so the
// caller has to establish first that the entry exists, as Item::attributes does.
int32_t attributesOf(const QString &path)
{
    const fs::path native = nativePath(path);
    std::error_code ec;
    // symlink_status looks at the link itself, while status further down looks at its target. Both
    // are needed: a link to a folder gets AttrAlias and AttrDirectory together.
    const fs::file_status link = fs::symlink_status(native, ec);
    int32_t attrs = 0;
    if (fs::is_symlink(link))
        attrs |= AttrAlias;
    const fs::file_status st = fs::status(native, ec);
    if (fs::is_directory(st))
        attrs |= AttrDirectory;
    else
        attrs |= AttrArchive;
    if (isReadOnly(native))
        attrs |= AttrReadOnly;
    if (isHiddenName(fileName(path)))
        attrs |= AttrHidden;
    return attrs;
}

namespace {

// An invalid time becomes Null, so a script can tell "not known" from a real date.
Variant dateOf(const QDateTime &t)
{
    return t.isValid() ? Variant::fromDateTime(t) : Variant::null();
}

// Names in a folder, sorted so listings do not depend on the file system's order.
QStringList entriesOf(const QString &folder, bool folders)
{
    QStringList names;
    std::error_code ec;
    // With ec passed in, a folder that cannot be opened yields an end iterator, so the result is
    // an empty list and not an exception.
    for (const fs::directory_entry &e : fs::directory_iterator(nativePath(folder), ec)) {
        std::error_code sec;
        // is_directory follows links, so a link to a folder is listed with the folders. A dangling
        // link answers false and lands among the files.
        if (e.is_directory(sec) == folders)
            names << fromNative(e.path().filename());
    }
    // QString compares by code unit, so capitals sort before small letters: "Zeta" comes before
    // "alpha".
    std::sort(names.begin(), names.end());
    return names;
}

// What File and Folder share: a path and the members over it.
class Item : public RuntimeDispatch
{
public:
    Item(const av::InterfaceInfo &info, const QString &typeName, QString path, bool folder)
        : RuntimeDispatch(info, typeName), m_path(std::move(path)), m_folder(folder) {}

    // Asks the disk anew on each call, since the entry may have been removed or replaced after the
    // item was made. A file item accepts anything that exists and is not a directory. Links are
    // followed, so a dangling link counts as missing, and a status that cannot be read gives the
    // same not-found error.
    Result<void> check() const
    {
        std::error_code ec;
        const fs::file_status st = fs::status(nativePath(m_path), ec);
        if (m_folder ? !fs::is_directory(st) : (!fs::exists(st) || fs::is_directory(st)))
            return Error::vb(m_folder ? kPathNotFound : kFileNotFound);
        return {};
    }
    Result<QString> path() const
    {
        if (auto r = check(); !r)
            return r.error();
        return m_path;
    }
    Result<QString> name() const
    {
        if (auto r = check(); !r)
            return r.error();
        return fileName(m_path);
    }
    Result<void> setName(const QString &newName)
    {
        if (auto r = check(); !r)
            return r;
        // Separators are refused so that a rename cannot turn into a move to another folder.
        if (newName.isEmpty() || newName.contains(u'/') || newName.contains(u'\\'))
            return Error::vb(5);
        const QString target = buildPath(parentFolderName(m_path), newName);
        if (auto r = moveEntry(nativePath(m_path), nativePath(target)); !r)
            return r;
        // Updated only once the move has succeeded, so after a failure the item still names the
        // old entry. With m_path "/a/b.txt" and newName "c.txt", the item goes on as "/a/c.txt".
        m_path = target;
        return {};
    }
    // Works on the path text alone, without check(), so it still answers after the entry is
    // deleted. The root has no parent and gives Nothing.
    Result<Variant> parentFolder() const
    {
        const QString parent = parentFolderName(m_path);
        if (parent.isEmpty())
            return Variant::nothing();
        return Variant(makeFolder(parent));
    }
    Result<Variant> drive() const
    {
        // makeDrive returns null when no volume is found for the path; a script then sees Nothing
        // rather than an error.
        DispatchPtr d = makeDrive(m_path);
        return d ? Variant(d) : Variant::nothing();
    }
    Result<int32_t> attributes() const
    {
        if (auto r = check(); !r)
            return r.error();
        return attributesOf(m_path);
    }
    // Bits other than AttrReadOnly are ignored without an error. Leaving that bit out is a change
    // too: it makes the entry writable for its owner.
    Result<void> setAttributes(int32_t attrs)
    {
        if (auto r = check(); !r)
            return r;
        // Only the read-only bit means something on this platform.
        std::error_code ec;
        const fs::path native = nativePath(m_path);
        const fs::perms write = fs::perms::owner_write;
        // The remove and add options touch just the owner's write bit and keep the rest; without
        // them the whole mode would be replaced. Mode 0644 with AttrReadOnly set becomes 0444, and
        // setting it again without the bit gives 0644 back.
        fs::permissions(native, write, (attrs & AttrReadOnly) ? fs::perm_options::remove : fs::perm_options::add, ec);
        if (ec)
            return errorFromCode(ec, m_folder ? kPathNotFound : kFileNotFound);
        return {};
    }
    Result<Variant> dateCreated() const
    {
        if (auto r = check(); !r)
            return r.error();
        const QFileInfo fi(m_path);
        // Not all file systems record a birth time. The fallback is the time of the last metadata
        // change, which a change of permissions moves forward, so it can be later than the real
        // creation.
        return dateOf(fi.birthTime().isValid() ? fi.birthTime() : fi.metadataChangeTime());
    }
    Result<Variant> dateLastModified() const
    {
        if (auto r = check(); !r)
            return r.error();
        return dateOf(QFileInfo(m_path).lastModified());
    }
    Result<Variant> dateLastAccessed() const
    {
        if (auto r = check(); !r)
            return r.error();
        return dateOf(QFileInfo(m_path).lastRead());
    }
    Result<void> remove(bool force)
    {
        if (auto r = check(); !r)
            return r;
        if (m_folder)
            return deleteTree(nativePath(m_path), force);
        // POSIX lets a read-only file be deleted if its folder is writable, so the refusal has to
        // be made here. Force skips the test.
        if (!force && isReadOnly(nativePath(m_path)))
            return Error::vb(kPermissionDenied);
        std::error_code ec;
        // fs::remove returns false with ec clear when there was nothing to remove, so a file that
        // vanished after check() counts as deleted. For a link, the link goes and its target
        // stays.
        if (!fs::remove(nativePath(m_path), ec) && ec)
            return errorFromCode(ec, kFileNotFound);
        return {};
    }
    // Changes m_path on success, so the script's object follows the entry to its new place.
    Result<void> move(const QString &dest)
    {
        if (auto r = check(); !r)
            return r;
        QString target = dest;
        // A trailing separator means "into this folder", so the item's own name is added: "/x/"
        // for "/a/b.txt" becomes "/x/b.txt". Without one, dest is the complete new path. The
        // isEmpty test must come first, because back() may not be called on an empty string.
        if (!dest.isEmpty() && isSeparator(dest.back()))
            target = dest + fileName(m_path);
        if (auto r = moveEntry(nativePath(m_path), nativePath(target)); !r)
            return r;
        // Stored in absolute form, so a relative dest does not leave the item tied to the current
        // folder.
        m_path = absolutePath(target);
        return {};
    }

protected:
    // Rewritten by setName and move after they succeed, and otherwise fixed.
    QString m_path;
    // Decides which kind of entry check() accepts, which not-found error is given and whether
    // remove() deletes a tree.
    bool m_folder;
};

// The members File and Folder share, with the given class's own bodies
// where they differ (Size, Type, Copy), followed by that class's own members.
template <class T>
std::vector<av::MemberInfo> itemMembers(std::vector<av::MemberInfo> own)
{
    using namespace av;
    // Taking the address through T picks Item's method unless T declares its own. Item has no
    // size, type or copy, so T must supply them or this does not compile. ShortPath and ShortName
    // answer with the full path and name. A property's get and put share one id, as with 1000 for
    // Name, and id 0 makes Path the default member.
    std::vector<MemberInfo> members{
        propGet(0, QStringLiteral("Path"), {}, VarType::String, bind<&T::path>()),
        propGet(1000, QStringLiteral("Name"), {}, VarType::String, bind<&T::name>()),
        propPut(1000, QStringLiteral("Name"), {param(QStringLiteral("pbstrName"), VarType::String)}, bind<&T::setName>()),
        propGet(1002, QStringLiteral("ShortPath"), {}, VarType::String, bind<&T::path>()),
        propGet(1004, QStringLiteral("ShortName"), {}, VarType::String, bind<&T::name>()),
        propGet(1006, QStringLiteral("Drive"), {}, VarType::Object, bind<&T::drive>()),
        propGet(1007, QStringLiteral("ParentFolder"), {}, VarType::Object, bind<&T::parentFolder>()),
        propGet(1003, QStringLiteral("Attributes"), {}, VarType::Int32, bind<&T::attributes>()),
        propPut(1003, QStringLiteral("Attributes"), {param(QStringLiteral("pfa"), VarType::Int32)}, bind<&T::setAttributes>()),
        propGet(1008, QStringLiteral("DateCreated"), {}, VarType::Date, bind<&T::dateCreated>()),
        propGet(1009, QStringLiteral("DateLastModified"), {}, VarType::Date, bind<&T::dateLastModified>()),
        propGet(1010, QStringLiteral("DateLastAccessed"), {}, VarType::Date, bind<&T::dateLastAccessed>()),
        propGet(1011, QStringLiteral("Size"), {}, VarType::Variant, bind<&T::size>()),
        propGet(1012, QStringLiteral("Type"), {}, VarType::String, bind<&T::type>()),
        method(1200, QStringLiteral("Delete"), {opt(QStringLiteral("Force"), VarType::Bool, false)}, VarType::Empty,
               bind<&T::remove>()),
        method(1202, QStringLiteral("Copy"), {param(QStringLiteral("Destination"), VarType::String),
                                              opt(QStringLiteral("OverWriteFiles"), VarType::Bool, true)},
               VarType::Empty, bind<&T::copy>()),
        method(1204, QStringLiteral("Move"), {param(QStringLiteral("Destination"), VarType::String)}, VarType::Empty,
               bind<&T::move>()),
    };
    for (MemberInfo &m : own)
        members.push_back(std::move(m));
    return members;
}

// Adds to Item what is particular to a file; the false passed to the base makes check() reject
// directories.
class FileItem : public Item
{
public:
    explicit FileItem(QString path) : Item(info(), QStringLiteral("File"), std::move(path), false) {}

    static const av::InterfaceInfo &info()
    {
        using namespace av;
        // A function-local static is built once, on first use, and lives until the program ends,
        // so items can share the reference. info() has to be static because the constructor calls
        // it before the object exists.
        static const InterfaceInfo table(QStringLiteral("IFile"), QStringLiteral("{C7C3F5A4-88A3-11D0-ABCB-00A0C90FFFC0}"), itemMembers<FileItem>({
            method(1100, QStringLiteral("OpenAsTextStream"), {opt(QStringLiteral("IOMode"), VarType::Int32, 1),
                                                              opt(QStringLiteral("Format"), VarType::Int32, 0)},
                   VarType::Object, bind<&FileItem::openAsTextStream>()),
        }));
        return table;
    }

    Result<Variant> size() const
    {
        if (auto r = check(); !r)
            return r.error();
        std::error_code ec;
        const auto n = fs::file_size(nativePath(m_path), ec);
        if (ec)
            return errorFromCode(ec, kFileNotFound);
        // Int32 holds up to 2147483647, so larger sizes are returned as Double: a file of
        // 3221225472 bytes gives 3221225472.0. A Double is exact for whole numbers up to 2^53.
        return n <= 0x7FFFFFFF ? Variant(int32_t(n)) : Variant(double(n));
    }
    Result<QString> type() const
    {
        if (auto r = check(); !r)
            return r.error();
        static const QMimeDatabase db;
        // MatchExtension goes by the file name alone and does not read the content, so renaming a
        // file can change its Type.
        return db.mimeTypeForFile(m_path, QMimeDatabase::MatchExtension).comment();
    }
    // Takes a trailing separator in dest as move() does, but leaves m_path alone: the item still
    // stands for the source.
    Result<void> copy(const QString &dest, bool overwrite)
    {
        if (auto r = check(); !r)
            return r;
        QString target = dest;
        if (!dest.isEmpty() && isSeparator(dest.back()))
            target = dest + fileName(m_path);
        return copyFile(nativePath(m_path), nativePath(target), overwrite);
    }
    Result<Variant> openAsTextStream(int32_t mode, int32_t format)
    {
        if (auto r = check(); !r)
            return r.error();
        auto s = TextStream::open(m_path, TextStream::Mode(mode), false, TextStream::Format(format));
        if (!s)
            return s.error();
        return Variant(av::DispatchPtr(s.value()));
    }
};

// Files or sub-folders of a folder, read when the collection is made.
class ItemCollection : public av::TableDispatch
{
public:
    // The base class is built before the members, so its arguments use the folders parameter and
    // not m_folders.
    ItemCollection(QString folder, bool folders)
        : TableDispatch(folders ? foldersInfo() : filesInfo(), folders ? QStringLiteral("Folders") : QStringLiteral("Files")),
          m_folder(std::move(folder)), m_folders(folders), m_names(entriesOf(m_folder, folders)) {}

    static const av::InterfaceInfo &filesInfo()
    {
        using namespace av;
        static const InterfaceInfo table(QStringLiteral("IFileCollection"), QStringLiteral("{C7C3F5A5-88A3-11D0-ABCB-00A0C90FFFC0}"), {
            propGet(0, QStringLiteral("Item"), {param(QStringLiteral("Key"), VarType::String)}, VarType::Object,
                    bind<&ItemCollection::item>()),
            propGet(1, QStringLiteral("Count"), {}, VarType::Int32, bind<&ItemCollection::count>()),
        });
        return table;
    }
    static const av::InterfaceInfo &foldersInfo()
    {
        using namespace av;
        // The same class serves both tables; Add is listed only here, so a Files collection does
        // not offer it to scripts.
        static const InterfaceInfo table(QStringLiteral("IFolderCollection"), QStringLiteral("{C7C3F5A3-88A3-11D0-ABCB-00A0C90FFFC0}"), {
            propGet(0, QStringLiteral("Item"), {param(QStringLiteral("Key"), VarType::String)}, VarType::Object,
                    bind<&ItemCollection::item>()),
            propGet(1, QStringLiteral("Count"), {}, VarType::Int32, bind<&ItemCollection::count>()),
            method(2, QStringLiteral("Add"), {param(QStringLiteral("Name"), VarType::String)}, VarType::Object,
                   bind<&ItemCollection::add>()),
        });
        return table;
    }

    int32_t count() const { return int32_t(m_names.size()); }
    // Looks in the list taken at construction, with exact case. A file created since then is not
    // found, while one deleted since then still yields an item, whose own check() reports the loss
    // when it is used.
    Result<Variant> item(const QString &name) const
    {
        if (!m_names.contains(name))
            return Error::vb(m_folders ? kPathNotFound : kFileNotFound);
        const QString path = buildPath(m_folder, name);
        return Variant(m_folders ? makeFolder(path) : makeFile(path));
    }
    Result<Variant> add(const QString &name)
    {
        if (name.isEmpty() || name.contains(u'/') || name.contains(u'\\'))
            return Error::vb(5);
        const QString path = buildPath(m_folder, name);
        std::error_code ec;
        // symlink_status makes a dangling link count as a taken name; following the link would
        // report that nothing is there.
        if (fs::exists(fs::symlink_status(nativePath(path), ec)))
            return Error::vb(kFileAlreadyExists);
        // Creates one level only, so m_folder itself must still exist.
        if (!fs::create_directory(nativePath(path), ec))
            return errorFromCode(ec, kPathNotFound);
        // Added after the folder exists on disk, then sorted again, so Count, Item and enumeration
        // show the new folder in its usual place without rereading the disk.
        m_names << name;
        std::sort(m_names.begin(), m_names.end());
        return Variant(makeFolder(path));
    }
    // Makes new items on each call and does not test that the entries still exist.
    Result<std::vector<Variant>> enumerate() override
    {
        std::vector<Variant> items;
        for (const QString &name : m_names) {
            const QString path = buildPath(m_folder, name);
            items.push_back(Variant(m_folders ? makeFolder(path) : makeFile(path)));
        }
        return items;
    }

private:
    // Must stay declared before m_names: members are initialized in order of declaration, and
    // entriesOf reads m_folder to fill m_names.
    QString m_folder;
    bool m_folders;
    QStringList m_names;
};

// The folder counterpart of FileItem; the true passed to the base makes check() insist on a
// directory.
class FolderItem : public Item
{
public:
    explicit FolderItem(QString path) : Item(info(), QStringLiteral("Folder"), std::move(path), true) {}

    static const av::InterfaceInfo &info()
    {
        using namespace av;
        static const InterfaceInfo table(QStringLiteral("IFolder"), QStringLiteral("{C7C3F5A2-88A3-11D0-ABCB-00A0C90FFFC0}"), itemMembers<FolderItem>({
            propGet(10000, QStringLiteral("IsRootFolder"), {}, VarType::Bool, bind<&FolderItem::isRootFolder>()),
            propGet(10002, QStringLiteral("SubFolders"), {}, VarType::Object, bind<&FolderItem::subFolders>()),
            propGet(10003, QStringLiteral("Files"), {}, VarType::Object, bind<&FolderItem::files>()),
            method(10004, QStringLiteral("CreateTextFile"), {param(QStringLiteral("FileName"), VarType::String),
                                                             opt(QStringLiteral("Overwrite"), VarType::Bool, true),
                                                             opt(QStringLiteral("Unicode"), VarType::Bool, false)},
                   VarType::Object, bind<&FolderItem::createTextFile>()),
        }));
        return table;
    }

    Result<Variant> size() const
    {
        if (auto r = check(); !r)
            return r.error();
        // Files below the folder, links not followed.
        double total = 0;
        std::error_code ec;
        // The iterator does not descend into linked folders by default, which also keeps link
        // cycles from looping. increment(ec) is used in place of ++ because ++ throws on failure.
        for (auto it = fs::recursive_directory_iterator(nativePath(m_path), ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            std::error_code sec;
            // is_regular_file follows links, so the second test is needed to leave out links to
            // files.
            if (it->is_regular_file(sec) && !it->is_symlink(sec))
                total += double(it->file_size(sec));
        }
        // The same split as in FileItem::size: a total of 2147483647 is still an Int32, and
        // 2147483648 becomes a Double.
        return total <= 0x7FFFFFFF ? Variant(int32_t(total)) : Variant(total);
    }
    // A constant that needs no disk access, so unlike its neighbours it has no check() and no
    // error result.
    QString type() const { return QStringLiteral("File Folder"); }
    Result<void> copy(const QString &dest, bool overwrite)
    {
        if (auto r = check(); !r)
            return r;
        QString target = dest;
        if (!dest.isEmpty() && isSeparator(dest.back()))
            target = dest + fileName(m_path);
        return copyTree(nativePath(m_path), nativePath(target), overwrite);
    }
    Result<bool> isRootFolder() const
    {
        if (auto r = check(); !r)
            return r.error();
        // Only a path without a parent counts as root: "/" gives True and "/home" gives False. The
        // mount point of another volume is not a root in this sense.
        return parentFolderName(m_path).isEmpty();
    }
    Result<Variant> subFolders() const
    {
        if (auto r = check(); !r)
            return r.error();
        // Each read of SubFolders or Files makes a new collection with a new listing. A script
        // that keeps the old one does not see entries that others add later.
        return Variant(DispatchPtr(std::make_shared<ItemCollection>(m_path, true)));
    }
    Result<Variant> files() const
    {
        if (auto r = check(); !r)
            return r.error();
        return Variant(DispatchPtr(std::make_shared<ItemCollection>(m_path, false)));
    }
    Result<Variant> createTextFile(const QString &name, bool overwrite, bool unicode)
    {
        if (auto r = check(); !r)
            return r.error();
        // In the member table Overwrite defaults to True and Unicode to False, so a script that
        // gives just a name passes FormatAscii and false for the last argument.
        auto s = TextStream::open(buildPath(m_path, name), TextStream::ForWriting, true,
                                  unicode ? TextStream::FormatUnicode : TextStream::FormatAscii, !overwrite);
        if (!s)
            return s.error();
        return Variant(DispatchPtr(s.value()));
    }
};

// A mounted volume known by its root path, not by a letter; DriveLetter and ShareName are
// therefore empty strings.
class DriveItem : public RuntimeDispatch
{
public:
    explicit DriveItem(QStorageInfo volume) : RuntimeDispatch(info(), QStringLiteral("Drive")), m_volume(std::move(volume)) {}

    static const av::InterfaceInfo &info()
    {
        using namespace av;
        static const InterfaceInfo table(QStringLiteral("IDrive"), QStringLiteral("{C7C3F5A0-88A3-11D0-ABCB-00A0C90FFFC0}"), {
            propGet(0, QStringLiteral("Path"), {}, VarType::String, bind<&DriveItem::path>()),
            propGet(10000, QStringLiteral("DriveLetter"), {}, VarType::String, bind<&DriveItem::empty>()),
            propGet(10001, QStringLiteral("ShareName"), {}, VarType::String, bind<&DriveItem::empty>()),
            propGet(10002, QStringLiteral("DriveType"), {}, VarType::Int32, bind<&DriveItem::driveType>()),
            propGet(10003, QStringLiteral("RootFolder"), {}, VarType::Object, bind<&DriveItem::rootFolder>()),
            propGet(10005, QStringLiteral("AvailableSpace"), {}, VarType::Double, bind<&DriveItem::availableSpace>()),
            propGet(10004, QStringLiteral("FreeSpace"), {}, VarType::Double, bind<&DriveItem::freeSpace>()),
            propGet(10006, QStringLiteral("TotalSize"), {}, VarType::Double, bind<&DriveItem::totalSize>()),
            propGet(10007, QStringLiteral("VolumeName"), {}, VarType::String, bind<&DriveItem::volumeName>()),
            propGet(10008, QStringLiteral("FileSystem"), {}, VarType::String, bind<&DriveItem::fileSystem>()),
            propGet(10009, QStringLiteral("SerialNumber"), {}, VarType::Int32, bind<&DriveItem::serialNumber>()),
            propGet(10010, QStringLiteral("IsReady"), {}, VarType::Bool, bind<&DriveItem::isReady>()),
        });
        return table;
    }

    QString path() const { return m_volume.rootPath(); }
    QString empty() const { return {}; }
    // Goes by the file system's name, so anything not listed counts as fixed: "ext4" gives 2, and
    // so does a USB stick with "vfat". The prefix test on "fuse.sshfs" also accepts longer names
    // that begin with it.
    int32_t driveType() const
    {
        // 2 fixed, 3 network, 4 CD-ROM, 5 RAM disk.
        const QByteArray fsType = m_volume.fileSystemType();
        if (fsType == "nfs" || fsType == "nfs4" || fsType == "cifs" || fsType == "smbfs" || fsType.startsWith("fuse.sshfs"))
            return 3;
        if (fsType == "iso9660" || fsType == "udf")
            return 4;
        if (fsType == "tmpfs" || fsType == "ramfs")
            return 5;
        return 2;
    }
    Variant rootFolder() const { return Variant(makeFolder(m_volume.rootPath())); }
    // Space the current user may use; bytesFree below can be larger because it includes blocks
    // reserved for the administrator. Doubles are used because volume sizes go far beyond Int32.
    double availableSpace() const { return double(m_volume.bytesAvailable()); }
    double freeSpace() const { return double(m_volume.bytesFree()); }
    double totalSize() const { return double(m_volume.bytesTotal()); }
    QString volumeName() const { return m_volume.name(); }
    QString fileSystem() const { return QString::fromUtf8(m_volume.fileSystemType()); }
    // QStorageInfo offers no serial number, so scripts get 0 on all volumes and cannot tell
    // volumes apart by it.
    int32_t serialNumber() const { return 0; }
    bool isReady() const { return m_volume.isValid() && m_volume.isReady(); }

private:
    // QStorageInfo caches its values and refresh() is not called here, so the space figures date
    // from when the volume was looked up. A script needs a new Drive object for current numbers.
    QStorageInfo m_volume;
};

class DriveCollection : public av::TableDispatch
{
public:
    DriveCollection() : TableDispatch(info(), QStringLiteral("Drives"))
    {
        // Volumes that are not ready are left out, so Count can be lower than the number of
        // mounts. The list is not updated when something is mounted later.
        for (const QStorageInfo &v : QStorageInfo::mountedVolumes())
            if (v.isValid() && v.isReady())
                m_roots << v.rootPath();
        m_roots.sort();
    }
    static const av::InterfaceInfo &info()
    {
        using namespace av;
        static const InterfaceInfo table(QStringLiteral("IDriveCollection"), QStringLiteral("{C7C3F5A1-88A3-11D0-ABCB-00A0C90FFFC0}"), {
            propGet(0, QStringLiteral("Item"), {param(QStringLiteral("Key"), VarType::String)}, VarType::Object,
                    bind<&DriveCollection::item>()),
            propGet(1, QStringLiteral("Count"), {}, VarType::Int32, bind<&DriveCollection::count>()),
        });
        return table;
    }
    int32_t count() const { return int32_t(m_roots.size()); }
    Result<Variant> item(const QString &root) const
    {
        // The key must be the exact root path: with "/home" in the list, "/home/" and "/home/user"
        // both give error 68.
        if (!m_roots.contains(root))
            return Error::vb(68); // "Device unavailable"
        return Variant(makeDrive(root));
    }
    Result<std::vector<Variant>> enumerate() override
    {
        std::vector<Variant> items;
        for (const QString &root : m_roots)
            items.push_back(Variant(makeDrive(root)));
        return items;
    }

private:
    QStringList m_roots;
};

} // namespace

// Does not test that the file exists; the item's check() does so when a member is used. The path
// should be absolute, since the item resolves it again on later calls.
DispatchPtr makeFile(const QString &absolutePath)
{
    return std::make_shared<FileItem>(absolutePath);
}

DispatchPtr makeFolder(const QString &absolutePath)
{
    return std::make_shared<FolderItem>(absolutePath);
}

// Accepts any path on the volume, not just its root: QStorageInfo finds the volume that holds it,
// so "/home/user" gives the drive "/home" if that is a mount of its own, and "/" otherwise.
// Returns null when there is no valid volume, which callers have to handle.
DispatchPtr makeDrive(const QString &path)
{
    QStorageInfo volume(QString(path).replace(u'\\', u'/'));
    if (!volume.isValid())
        return nullptr;
    return std::make_shared<DriveItem>(volume);
}

DispatchPtr makeDrives()
{
    return std::make_shared<DriveCollection>();
}

} // namespace lmf::scriptingruntime
