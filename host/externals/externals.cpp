/*
 * Carries out the calls a page or script makes on its host object and turns failures into plain
 * results such as false, 0, -1 or empty text. A static table ties dispatch ids and names to member
 * functions, which then work on the owner window, the packaged archive, the class registry or a
 * script engine. Window members go through m_owner and do nothing useful when it is null; archive
 * members read the shared environment afresh on each call. That environment has to be set before
 * the first object is made, because the constructor uses its stamp check only once. Picture and
 * point regions share the same helpers, so both land in frame coordinates.
 */
#include "externals.h"

#include "hostframe.h"
#include "menuex.h"
#include "scriptrunner.h"
#include "webbrowserobject.h"
#include "windowshape.h"
#include "iconfile.h"

#include "classregistry.h"
#include "contentarchive.h"
#include "dialogservice.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QPolygon>
#include <QSaveFile>
#include <QScreen>

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace lmf::externals {

using namespace automation;

namespace {

// The single shared environment, created on first use so that it exists whichever caller comes
// first. The setter, the getter and the members all reach the same object through this reference.
ExternalsEnvironment &environment()
{
    static ExternalsEnvironment env;
    return env;
}

// FILETIME (100 ns since 1601, UTC) to a date and time; invalid for 0.
QDateTime fromFileTime(uint64_t fileTime)
{
    // 0 stands for "no time recorded" and has to be caught here: the arithmetic below would turn
    // it into a valid date in 1601.
    if (fileTime == 0)
        return {};
    constexpr int64_t kEpochDifference = 116444736000000000LL; // 1601 -> 1970 in 100 ns
    // 10000 units of 100 ns make one millisecond, and the division drops any remainder. For
    // example, 116444736010000000 leaves 10000000 after the subtraction, which is 1000 ms, or one
    // second past midnight on 1 January 1970 UTC.
    const int64_t ms = (int64_t(fileTime) - kEpochDifference) / 10000;
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

// Tested against an archive entry's attributes in copyResourceToFile(), where it leads to the
// written file losing its write permissions.
constexpr uint32_t kReadOnlyAttribute = 0x1;
// The largest picture file SetWindowRgnFromImage reads.
constexpr qint64 kMaxImageFileBytes = qint64(64) << 20;

// The points of the frame for points of the browser area.
void toFramePoints(std::vector<QPoint> &points, const HostFrame &owner)
{
    // With a browser offset of (4, 30) the shift is (6, 32), so the point (0, 0) becomes (6, 32).
    // The points are changed in place, so calling this twice on one list would shift it twice.
    const QPoint shift = owner.browserOffsetInFrame() + QPoint(2, 2);
    for (QPoint &p : points)
        p += shift;
}

// Keeps the points in their given order, since that order is the outline. The first point need not
// be repeated at the end: a filled polygon closes itself.
QPolygon polygonOf(const std::vector<QPoint> &points)
{
    QPolygon polygon;
    polygon.reserve(qsizetype(points.size()));
    for (const QPoint &p : points)
        polygon << p;
    return polygon;
}

} // namespace

void setExternalsEnvironment(ExternalsEnvironment env)
{
    // Replaces the whole environment, not single fields: a field left at its default in the
    // argument clears what was set before. There is no lock, so this must not run while another
    // thread may be reading.
    environment() = std::move(env);
}

const ExternalsEnvironment &externalsEnvironment()
{
    return environment();
}

// Hands the static member table to the base class, so all objects share one table and differ only
// in owner and kept state. The owner is held as a plain pointer and is not kept alive by this
// object.
Externals::Externals(HostFrame *owner) : TableDispatch(info(), QStringLiteral("Externals")), m_owner(owner)
{
    // The program file is compared with its stamp once per process; the
    // stamp carries no key, so this catches damage, not tampering.
    static std::once_flag stampChecked;
    std::call_once(stampChecked, [] {
        // An environment without a check still uses up the flag, so a verifyStamp set after the
        // first object was made is not called from here.
        const auto &verify = environment().verifyStamp;
        if (verify && !verify())
            std::fputs("corvalin_host: the program file does not match its integrity stamp\n", stderr);
    });
}

// Defined here and not in the header, where ScriptRunner is only declared: destroying the
// unique_ptr elements of m_loadedScripts needs the complete type.
Externals::~Externals() = default;

const InterfaceInfo &Externals::info()
{
    // Built once, on first use, under the runtime's lock for function-local statics.
    static const InterfaceInfo table = [] {
        const auto S = VarType::String;
        const auto B = VarType::Bool;
        const auto I = VarType::Int32;
        const auto O = VarType::Object;
        const auto N = VarType::Empty;
        auto q = [](const char *s) { return QString::fromLatin1(s); };
        std::vector<MemberInfo> m = {
            propGet(1, q("KZA"), {}, B, bind<&Externals::kza>()),
            method(3, q("SetTopMostWindow"), {param(q("topMost"), B)}, N, bind<&Externals::setTopMostWindow>()),
            method(4, q("SetWindowRgn"), {param(q("points"), S), opt(q("beClientPoints"), B, true)}, B,
                   bind<&Externals::setWindowRgn>()),
            method(5, q("ResizeClientTo"), {param(q("width"), I), param(q("height"), I)}, B,
                   bind<&Externals::resizeClientTo>()),
            method(6, q("CreateMenu"), {}, O, bind<&Externals::createMenu>()),
            method(7, q("GetResourceName"), {param(q("index"), I)}, S, bind<&Externals::getResourceName>()),
            method(8, q("GetResourceData"), {param(q("index"), I)}, S, bind<&Externals::getResourceData>()),
            method(9, q("CopyResourceToFile"),
                   {param(q("index"), I), opt(q("tgtDir"), S, Variant(QString())), opt(q("expandSubFolder"), B, true)}, B,
                   bind<&Externals::copyResourceToFile>()),
            method(10, q("FindResource"), {param(q("name"), S)}, I, bind<&Externals::findResource>()),
            method(11, q("GetWebBrowser"), {}, O, bind<&Externals::getWebBrowser>()),
            method(12, q("AllowContextMenu"), {param(q("allowedContextMenuItems"), VarType::UInt32)}, N,
                   bind<&Externals::allowContextMenu>()),
            method(13, q("ShowStatusBar"), {param(q("show"), B)}, N, bind<&Externals::showStatusBar>()),
            method(14, q("MessageBox"),
                   {param(q("txt"), S), opt(q("buttonType"), S, "ok"), opt(q("iconType"), S, "information"),
                    opt(q("caption"), S, "CORVALIN")},
                   S, bind<&Externals::messageBox>()),
            method(15, q("CreateObject"), {param(q("progIDorCLSID"), S)}, O, bind<&Externals::createObject>()),
            method(16, q("LoadScript"), {param(q("resourceIndex"), I)}, O, bind<&Externals::loadScript>()),
            method(54, q("AllowResizeWindow"), {param(q("allow"), B)}, N, bind<&Externals::allowResizeWindow>()),
            method(56, q("Exit"), {}, N, bind<&Externals::exit>()),
            method(57, q("SetWindowRgnFromImage"),
                   {param(q("resourceNameOrFilePath"), S), opt(q("adjustWindowSize"), B, true)}, B,
                   bind<&Externals::setWindowRgnFromImage>()),
            method(58, q("GetFrameWindow"), {}, I, bind<&Externals::getFrameWindow>()),
            // A missing argument clears the help document, so it is optional here.
            method(59, q("SetHelpDocument"), {opt(q("filePathOrURL"), S, Variant(QString()))}, N,
                   bind<&Externals::setHelpDocument>()),
            method(60, q("GetScreenWidth"), {}, I, bind<&Externals::getScreenWidth>()),
            method(61, q("GetScreenHeight"), {}, I, bind<&Externals::getScreenHeight>()),
            method(62, q("FullScreenClient"), {}, N, bind<&Externals::fullScreenClient>()),
            method(63, q("CenterFrameWindow"), {}, N, bind<&Externals::centerFrameWindow>()),
            method(64, q("RemoveAboutMenuCommand"), {}, N, bind<&Externals::removeAboutMenuCommand>()),
            // hideAppWindow counts only when exactly true (-1), so it keeps its value as given.
            method(68, q("EnableShellTray"),
                   {param(q("iconResourceName"), S), param(q("tipText"), S),
                    opt(q("hideAppWindow"), VarType::Variant, false)},
                   N, bind<&Externals::enableShellTray>()),
        };
        for (MemberInfo &member : systemMembers())
            m.push_back(std::move(member));
        // The system members were appended behind the others, so the list is out of id order until
        // this sort. New entries can therefore be added at any place above.
        std::sort(m.begin(), m.end(), [](const MemberInfo &a, const MemberInfo &b) { return a.id < b.id; });
        return InterfaceInfo(q("IExternals"), QString::fromLatin1(kInterfaceId), std::move(m));
    }();
    return table;
}

// --- Host-window members -------------------------------------------------

void Externals::setTopMostWindow(bool topMost)
{
    if (m_owner)
        m_owner->setTopMost(topMost);
}

bool Externals::resizeClientTo(int32_t width, int32_t height)
{
    return m_owner && m_owner->resizeClientTo(width, height);
}

void Externals::allowContextMenu(uint32_t mask)
{
    // Stored before the owner is looked at, so an object without a window still remembers the mask
    // and allowedMenuMask() reports it.
    m_allowedMenuMask = mask;
    if (m_owner)
        m_owner->setAllowedContextMenus(mask);
}

void Externals::showStatusBar(bool show)
{
    if (m_owner)
        m_owner->showStatusLine(show);
}

void Externals::allowResizeWindow(bool allow)
{
    if (m_owner)
        m_owner->allowResize(allow);
}

void Externals::exit()
{
    if (m_owner)
        m_owner->postExit();
}

int32_t Externals::getFrameWindow()
{
    // The window id is narrowed to 32 bits because the table declares the result as Int32; 0 means
    // there is no owner.
    return m_owner ? int32_t(m_owner->frameWindowId()) : 0;
}

void Externals::setHelpDocument(const QString &document)
{
    // Trimming comes before the cut, so surrounding spaces do not use up any of the kMaxPath
    // characters. Empty text is passed on too, as it is the way to clear the document.
    if (m_owner)
        m_owner->setHelpDocument(document.trimmed().left(kMaxPath));
}

int32_t Externals::getScreenWidth()
{
    // A program running on a plain QCoreApplication has no screens to ask, so the cast fails and
    // the result is 0.
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    QScreen *screen = app ? QGuiApplication::primaryScreen() : nullptr;
    // Qt gives the size in device-independent pixels; the ratio turns it into physical ones. A
    // width of 1280 at a ratio of 1.5 is reported as 1920.
    return screen ? int32_t(screen->size().width() * screen->devicePixelRatio()) : 0;
}

int32_t Externals::getScreenHeight()
{
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    QScreen *screen = app ? QGuiApplication::primaryScreen() : nullptr;
    return screen ? int32_t(screen->size().height() * screen->devicePixelRatio()) : 0;
}

void Externals::fullScreenClient()
{
    if (m_owner)
        m_owner->fullScreenClient();
}

void Externals::centerFrameWindow()
{
    if (m_owner)
        m_owner->centreFrame();
}

void Externals::removeAboutMenuCommand()
{
    if (m_owner)
        m_owner->postRemoveAboutCommand();
}

DispatchPtr Externals::getWebBrowser()
{
    QWebEngineView *view = m_owner ? m_owner->browserView() : nullptr;
    if (!view)
        return nullptr;
    // Each call makes a new wrapper around the same view, so two results are different objects
    // even though they drive one browser.
    return std::make_shared<WebBrowserObject>(view);
}

bool Externals::setWindowRgn(const QString &text, bool beClientPoints)
{
    // Fewer than three points enclose no area, so such text is refused and the window keeps its
    // present shape.
    std::vector<QPoint> points = parseRegionPoints(text);
    if (points.size() < 3 || !m_owner)
        return false;
    // Points given in frame coordinates are used as they are; only client points need the shift.
    if (beClientPoints)
        toFramePoints(points, *m_owner);
    // The winding rule keeps areas filled where an outline going round in one direction overlaps
    // itself; the odd-even rule would punch holes there.
    return m_owner->setFrameRegion(QRegion(polygonOf(points), Qt::WindingFill));
}

bool Externals::setWindowRgnFromImage(const QString &nameOrPath, bool adjustWindowSize)
{
    const QString name = nameOrPath.trimmed();
    if (name.isEmpty() || !m_owner)
        return false;
    QImage image;
    const archive::ContentArchive *archive = environment().archive;
    // The archive is asked first, so an entry hides a disk file of the same name. Once an entry is
    // found there is no way back to the disk: if it can't be read or is no picture, the call
    // fails.
    const int index = archive ? archive->find(name.toStdString()) : -1;
    if (index >= 0) {
        const auto data = archive->read(uint32_t(index));
        if (!data)
            return false;
        image = QImage::fromData(data->bytes());
    } else {
        // A Windows path's "\" is the native "/" here.
        QString path = name;
        path.replace(u'\\', u'/');
        // Only a regular file of a picture's size: a device never ends and a
        // FIFO blocks the window until someone writes to it.
        const QFileInfo info(path);
        if (!info.isFile() || info.size() > kMaxImageFileBytes)
            return false;
        // A .bmp file is loaded with its format named; other files go through fromData() without a
        // format, which recognises them by content. A file that can't be opened or decoded leaves
        // the image null, and the check below catches both cases.
        if (QFileInfo(path).suffix().compare(QLatin1String("bmp"), Qt::CaseInsensitive) == 0) {
            image.load(path, "BMP");
        } else {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                image = QImage::fromData(file.readAll());
        }
    }
    if (image.isNull())
        return false;
    // Traced in the picture's own pixels, one picture pixel to one window pixel; nothing here
    // scales the outline to the window.
    std::vector<QPoint> outline = traceOutline(image);
    if (outline.empty())
        return false;
    // Simplifying can remove points, so the count is tested again afterwards: two or fewer no
    // longer enclose an area.
    simplifyOutline(outline);
    if (outline.size() <= 2)
        return false;
    toFramePoints(outline, *m_owner);
    // The 4 extra pixels are twice the 2-pixel shift in toFramePoints(), so a 200 by 100 picture
    // asks for a client area of 204 by 104. The result of the resize is not looked at; the return
    // value tells only whether the region was set.
    if (adjustWindowSize)
        m_owner->resizeClientTo(image.width() + 4, image.height() + 4);
    return m_owner->setFrameRegion(QRegion(polygonOf(outline), Qt::WindingFill));
}

void Externals::enableShellTray(const QString &iconResourceName, const QString &tipText, const Variant &hideAppWindow)
{
    if (!m_owner)
        return;
    // A missing argument counts as 0, and a value that can't be converted fails ok() below, so
    // both leave the window visible. A plain number 1 does not hide it either, since only -1
    // matches.
    const auto hideValue = hideAppWindow.isMissing() ? Result<int32_t>(0) : hideAppWindow.toInt32();
    const bool hide = hideValue.ok() && hideValue.value() == -1;
    const archive::ContentArchive *archive = environment().archive;
    const QString name = iconResourceName;
    // The name is looked up as given, without the trimming that SetWindowRgnFromImage does.
    const int index = (archive && !name.isEmpty()) ? archive->find(name.toStdString()) : -1;
    const auto data = index >= 0 ? archive->read(uint32_t(index)) : std::nullopt;
    // Without icon data the tray is still enabled, with an empty icon, so the tip text and the
    // hide choice take effect all the same.
    if (!data) {
        m_owner->enableTray(QIcon(), tipText, hide);
        return;
    }
    // An icon file can hold several pictures; one entry is picked from the same bytes and only
    // that one is decoded. A failed decode gives a null image, which becomes an empty icon below.
    const QImage image = decodeIconEntry(data->bytes(), pickTrayIconEntry(data->bytes()));
    m_owner->enableTray(image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image)), tipText, hide);
}

// --- Archive members -----------------------------------------------------

QString Externals::getResourceName(int32_t index)
{
    const archive::ContentArchive *archive = environment().archive;
    // The sign is tested before the cast, because -1 would turn into 4294967295. No archive, a
    // negative index and an index without an entry all give empty text.
    const auto entry = (archive && index >= 0) ? archive->entry(uint32_t(index)) : std::nullopt;
    return entry ? QString::fromStdString(entry->name) : QString();
}

QString Externals::getResourceData(int32_t index)
{
    const archive::ContentArchive *archive = environment().archive;
    // An empty result can mean a failed read or an entry without text, and the caller can't tell
    // them apart. An entry holding "ab", a zero byte and "cd" gives "ab".
    const auto data = (archive && index >= 0) ? archive->read(uint32_t(index)) : std::nullopt;
    // Text up to the first zero byte; the decoded buffer always ends in two.
    return data ? QString::fromUtf8(data->c_str()) : QString();
}

int32_t Externals::findResource(const QString &name)
{
    const archive::ContentArchive *archive = environment().archive;
    // The result can go straight into the members that take an index: they treat the -1 for "not
    // found" as a failure of their own.
    return archive ? archive->find(name.toStdString()) : -1;
}

bool Externals::copyResourceToFile(int32_t index, const QString &targetFolder, bool expandSubFolder)
{
    const archive::ContentArchive *archive = environment().archive;
    const auto entry = (archive && index >= 0) ? archive->entry(uint32_t(index)) : std::nullopt;
    if (!entry || entry->name.empty())
        return false;
    QString name = QString::fromStdString(entry->name);
    name.replace(u'\\', u'/');
    // Keeps only what follows the last slash: "img\icons\a.ico" has become "img/icons/a.ico" and
    // now becomes "a.ico". Without a slash lastIndexOf() gives -1, so mid(0) keeps the whole name.
    // A name that ends in a slash becomes empty and is refused below.
    if (!expandSubFolder)
        name = name.mid(name.lastIndexOf(u'/') + 1);
    QString folder = targetFolder;
    folder.replace(u'\\', u'/');
    // No target folder means the current one (not the file system's root).
    const QString base = QDir::cleanPath(QDir::current().absoluteFilePath(folder.isEmpty() ? QStringLiteral(".") : folder));
    // cleanPath() resolves the ".." parts before the comparison. With the base "/data/out", the
    // name "../out2/x" becomes "/data/out2/x", which starts with the base's text but not with
    // "/data/out/"; that is why the slash is part of the test. The root already ends in one and
    // gets no second.
    const QString path = QDir::cleanPath(base + u'/' + name);
    // An entry name such as "..\..\x" must not reach outside the target folder.
    if (name.isEmpty() || !path.startsWith(base == QLatin1String("/") ? base : base + u'/') || path.size() > kMaxPath)
        return false;
    // Decoding comes before any folder is made, so an entry that can't be decoded leaves nothing
    // behind on disk.
    auto data = archive->decodeEntry(uint32_t(index));
    if (!data.ok())
        return false;
    const QFileInfo target(path);
    // A read-only file keeps its content and mode; anything but a regular
    // file (a device, a FIFO) is never written.
    if (target.exists() && (!target.isFile() || !(target.permissions() & QFileDevice::WriteOwner)))
        return false;
    if (!QDir().mkpath(target.absolutePath()))
        return false;
    // The new file replaces the old one only once it is complete.
    QSaveFile file(path);
    // Where no temporary file can be created beside the target, open() now fails instead of
    // writing straight into the old file. Each return before commit() lets QSaveFile drop its
    // temporary file, and the old content stays.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const auto bytes = data.value().bytes();
    if (file.write(reinterpret_cast<const char *>(bytes.data()), qint64(bytes.size())) != qint64(bytes.size()))
        return false;
    if (!file.commit())
        return false;
    // From here on the copy counts as done: failing to set times or permissions does not change
    // the result. ExistingOnly keeps this open from creating an empty file should the new one have
    // vanished.
    QFile written(path);
    if (written.open(QIODevice::ReadWrite | QIODevice::ExistingOnly)) {
        // The file system keeps no settable creation time here; access and
        // modification times take the entry's last write.
        const QDateTime lastWrite = fromFileTime(entry->lastWriteTime);
        // setFileTime() works only on an open file, so this happens before close(). An entry
        // without a recorded time keeps the times of the copy itself.
        if (lastWrite.isValid()) {
            written.setFileTime(lastWrite, QFileDevice::FileAccessTime);
            written.setFileTime(lastWrite, QFileDevice::FileModificationTime);
        }
        written.close();
    }
    // Done last, because a file without write permission could not be opened for writing above to
    // set its times. A later copy to the same path is then refused by the WriteOwner test.
    if (entry->attributes & kReadOnlyAttribute) {
        written.setPermissions(written.permissions()
                               & ~(QFileDevice::WriteOwner | QFileDevice::WriteUser | QFileDevice::WriteGroup
                                   | QFileDevice::WriteOther));
    }
    return true;
}

// --- Menus, message boxes, objects and scripts ---------------------------

DispatchPtr Externals::createMenu()
{
    auto created = ClassRegistry::instance().create(QString::fromLatin1(MenuEx::kClassId));
    // The cast gives null if the class id has been registered for some other type, and the direct
    // creation below covers that case as well as a failed create().
    auto menu = created.ok() ? std::dynamic_pointer_cast<MenuEx>(created.value()) : nullptr;
    if (!menu) {
        // Before the classes are registered (tools, tests) the menu is made directly.
        menu = std::make_shared<MenuEx>();
    }
    // Set on both paths, since a menu from the registry knows nothing of this object's window.
    // Without an owner the menu gets a null widget.
    menu->setOwnerWidget(m_owner ? m_owner->frameWidget() : nullptr);
    return menu;
}

QString Externals::messageBox(const QString &text, const QString &buttonType, const QString &iconType,
                              const QString &caption)
{
    // Case and outer spaces don't matter: " YesNo " becomes "YESNO". A button name that matches
    // nothing leaves the plain OK box.
    const QString buttonsName = buttonType.trimmed().toUpper();
    const QString iconName = iconType.trimmed().toUpper();
    dialogs::MessageButtons buttons = dialogs::MessageButtons::Ok;
    if (buttonsName == QLatin1String("YESNO"))
        buttons = dialogs::MessageButtons::YesNo;
    else if (buttonsName == QLatin1String("YESNOCANCEL"))
        buttons = dialogs::MessageButtons::YesNoCancel;
    else if (buttonsName == QLatin1String("OKCANCEL"))
        buttons = dialogs::MessageButtons::OkCancel;
    else if (buttonsName == QLatin1String("ABORTRETRYIGNORE"))
        buttons = dialogs::MessageButtons::AbortRetryIgnore;
    else if (buttonsName == QLatin1String("RETRYCANCEL"))
        buttons = dialogs::MessageButtons::RetryCancel;
    // An unknown or empty icon name shows no icon, whereas leaving the argument out gives the
    // table's default, "information".
    dialogs::MessageIcon icon = dialogs::MessageIcon::None;
    if (iconName == QLatin1String("HAND") || iconName == QLatin1String("ERROR") || iconName == QLatin1String("STOP"))
        icon = dialogs::MessageIcon::Error;
    else if (iconName == QLatin1String("QUESTION"))
        icon = dialogs::MessageIcon::Question;
    else if (iconName == QLatin1String("EXCLAMATION") || iconName == QLatin1String("WARNING"))
        icon = dialogs::MessageIcon::Warning;
    else if (iconName == QLatin1String("ASTERISK") || iconName == QLatin1String("INFORMATION"))
        icon = dialogs::MessageIcon::Information;

    // With an owner only its own service counts: if that is null, the shared one is not tried and
    // the result is empty text.
    dialogs::DialogService *service = m_owner ? m_owner->dialogs() : environment().dialogs;
    if (!service)
        return QString();
    // The answers are lower-case words that scripts compare against, so their spelling is part of
    // the interface. Empty text means that no answer came.
    switch (service->messageBox(text, caption, buttons, icon)) {
    case dialogs::MessageAnswer::Ok:
        return QStringLiteral("ok");
    case dialogs::MessageAnswer::Cancel:
        return QStringLiteral("cancel");
    case dialogs::MessageAnswer::Abort:
        return QStringLiteral("abort");
    case dialogs::MessageAnswer::Retry:
        return QStringLiteral("retry");
    case dialogs::MessageAnswer::Ignore:
        return QStringLiteral("ignore");
    case dialogs::MessageAnswer::Yes:
        return QStringLiteral("yes");
    case dialogs::MessageAnswer::No:
        return QStringLiteral("no");
    case dialogs::MessageAnswer::Close:
        return QStringLiteral("close");
    case dialogs::MessageAnswer::Help:
        return QStringLiteral("help");
    case dialogs::MessageAnswer::None:
        break;
    }
    return QString();
}

DispatchPtr Externals::createObject(const QString &progIdOrClsid)
{
    // Unknown classes and failed creation both end in a null object, so the caller must test the
    // result before using it.
    auto object = ClassRegistry::instance().create(progIdOrClsid.trimmed());
    return object.ok() ? object.value() : nullptr;
}

DispatchPtr Externals::loadScript(int32_t resourceIndex)
{
    const archive::ContentArchive *archive = environment().archive;
    if (!archive)
        return nullptr;
    auto runner = ScriptRunner::startEntry(*archive, resourceIndex);
    if (!runner.ok())
        return nullptr;
    // Fetched while the runner is still in the local result; the move below empties it. If there
    // is no global object, the engine just started is destroyed on return.
    DispatchPtr global = runner.value()->globalObject();
    if (!global)
        return nullptr;
    // Keeps the engine behind the returned object alive. Loading the same index again starts
    // another engine beside the first, with its own globals.
    m_loadedScripts.push_back(std::move(runner).value());
    return global;
}

// --- Class registration --------------------------------------------------

void registerExternalsClasses()
{
    ClassRegistry &registry = ClassRegistry::instance();
    // Each create() makes a new object through the default constructor, so it has no owner and its
    // window members do nothing. This also applies to script calls of CreateObject with this class
    // id.
    registry.registerFactory({QString(), QString::fromLatin1(Externals::kClassId),
                              QStringLiteral("Externals Class")},
                             []() -> Result<DispatchPtr> { return DispatchPtr(std::make_shared<Externals>()); });
    registry.registerFactory({QString(), QString::fromLatin1(MenuEx::kClassId),
                              QStringLiteral("MenuEx Class")},
                             []() -> Result<DispatchPtr> { return DispatchPtr(std::make_shared<MenuEx>()); });
}

void revokeExternalsClasses()
{
    ClassRegistry &registry = ClassRegistry::instance();
    // Only the factories go; objects already handed out live on through their shared pointers.
    // createMenu() keeps working too, as it then makes the menu directly.
    registry.unregisterFactory(QString::fromLatin1(Externals::kClassId));
    registry.unregisterFactory(QString::fromLatin1(MenuEx::kClassId));
}

} // namespace lmf::externals
