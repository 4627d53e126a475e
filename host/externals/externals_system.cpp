// The members of `external` that wrap operating-system services: their
// places in the member table (ids, names, kinds, parameters with defaults)
// and their bodies, which call the plain functions of host/system.
//
// Parameters that the table declares optional here are required by the
// member's signature; a script that leaves one out gets the member's failure
// result instead of an error, as with an empty text.

#include "externals.h"
#include "hostframe.h"

#include "download.h"
#include "fileoperations.h"
#include "loginmanager.h"
#include "paths.h"
#include "programpaths.h"
#include "shell.h"
#include "systemdialogs.h"
#include "x11windows.h"

#include <limits>

namespace lmf::externals {

using namespace automation;
namespace sys = hostsystem;

namespace {

// The text of an argument the table converted; nothing when it was left out.
QString text(std::span<const Variant> args, size_t i)
{
    // A missing, left-out or non-text argument gives a null text, so the members below pass an
    // empty path or title on without checking. The size is tested first because the span may be
    // shorter than the parameter list.
    return i < args.size() && args[i].isString() ? args[i].stringValue() : QString();
}

// Reads an optional boolean such as `multiFiles` or `append`. Left out, empty or not convertible
// all count as false, so a member's plain behaviour must be the one that false selects.
bool flag(std::span<const Variant> args, size_t i)
{
    if (i >= args.size() || args[i].isEmpty())
        return false;
    const auto value = args[i].toBool();
    return value.ok() && value.value();
}

// An integer argument; nothing when it was left out.
std::optional<int32_t> number(std::span<const Variant> args, size_t i)
{
    // Emptiness is tested before converting so that a left-out argument stays distinct from a
    // given 0. GetSpecialFolderPath, EnableWindow and argv depend on that difference; the window
    // members drop it again with value_or(0).
    if (i >= args.size() || args[i].isEmpty())
        return std::nullopt;
    // A value that does not convert is treated like one left out, so callers have a single failure
    // case to handle.
    const auto value = args[i].toInt32();
    return value.ok() ? std::optional<int32_t>(value.value()) : std::nullopt;
}

// A text result: nothing stays a null text, which script sees as empty.
Variant textResult(const QString &value)
{
    return Variant(value);
}

// Wraps a function taking `Externals &` as the handler type the member table stores. The cast is
// unchecked, so a handler made here may only stand in the table of an `Externals` object. The
// function is copied into the handler and therefore outlives the call that builds the table.
template<typename F>
MemberHandler body(F f)
{
    return [f](Dispatch &self, std::span<const Variant> args) -> Result<Variant> {
        return f(static_cast<Externals &>(self), args);
    };
}

// An owner window decides alone: when its dialogs() gives nullptr, that is the result, and the
// environment's service is not tried. The environment serves only objects without an owner.
// Callers must therefore test for nullptr.
dialogs::DialogService *dialogsOf(Externals &self)
{
    if (HostFrame *owner = self.owner())
        return owner->dialogs();
    return externalsEnvironment().dialogs;
}

// Fits a 64-bit byte count into the integer handed to script. Values are clamped, not wrapped:
// 3000000000 becomes 2147483647 and -1 becomes 0, so a large download never shows the callback a
// negative count.
int32_t saturated(qint64 value)
{
    return int32_t(std::clamp<qint64>(value, 0, std::numeric_limits<int32_t>::max()));
}

// The download's progress goes to the script's callback object: its default
// member is called with the bytes done and the total. Only a false answer
// cancels: no answer, a failing call or any other value lets it go on.
sys::DownloadProgress progressCallback(const Variant &callBack)
{
    // An empty function stands for "no callback". Both tests are needed, since a variant can be of
    // the object kind and still hold a null pointer.
    if (!callBack.isObject() || !callBack.objectValue())
        return {};
    // The pointer is copied into the closure because `callBack` is only a reference to the
    // caller's variant and may be gone when progress is reported.
    DispatchPtr object = callBack.objectValue();
    return [object](qint64 done, qint64 total) {
        // The order is part of what scripts see: bytes done first, total second, each clamped
        // separately. Once both exceed the limit, they read as equal although the download is
        // still going on.
        const auto answer = object->callDefault({Variant(saturated(done)), Variant(saturated(total))});
        // Empty and null answers are sorted out before the conversion, so a callback that simply
        // returns no value cannot be read as false and stop the download.
        if (!answer.ok() || answer.value().isEmpty() || answer.value().isNull())
            return true;
        const auto keepGoing = answer.value().toBool();
        // Cancelling takes a conversion that succeeds and gives false. An answer of 0 cancels if
        // it converts to false, while a text that has no boolean meaning continues.
        return !keepGoing.ok() || keepGoing.value();
    };
}

} // namespace

// Builds this group's table entries afresh on each call. The ids are fixed numbers with gaps (53
// is followed by 55, then 65), so an entry must not be renumbered when another is added between.
// The inner functions capture nothing, and the shared parameter lists below are copied into the
// entries, so the returned table does not depend on this function's locals.
std::vector<MemberInfo> Externals::systemMembers()
{
    const auto S = VarType::String;
    const auto B = VarType::Bool;
    const auto I = VarType::Int32;
    const auto O = VarType::Object;
    auto q = [](const char *s) { return QString::fromLatin1(s); };
    // Two defaults for texts: `none` is a real but empty text, `left` an empty variant. Through
    // text() both read as empty; they differ only for a body that tests isString() itself, as
    // SetWindowText does.
    const Variant none{QString()};
    const Variant left; // an argument left out: the member reports failure
    const std::vector<ParamInfo> hwnd = {opt(q("hwnd"), I, left)};
    // Shared by SendMessage and PostMessage, whose bodies read the arguments by position 0 to 3. A
    // change of order here must be made in both bodies.
    const std::vector<ParamInfo> message = {opt(q("hwnd"), I, left), opt(q("msg"), I, left), opt(q("wParam"), I, left),
                                            opt(q("lParam"), I, left)};
    const std::vector<ParamInfo> path = {opt(q("path"), S, left)};
    return {
        method(17, q("ShellExecute"), {opt(q("pathOrURL"), S, left)}, B,
               body([](Externals &, auto args) { return Variant(sys::shellExecute(text(args, 0))); })),
        method(18, q("SHBrowseForFolder"), {opt(q("defaultFolder"), S, none), opt(q("title"), S, none)}, S,
               body([](Externals &self, auto args) {
                   // The service is looked up at each call, not kept, because it depends on the
                   // owner window. Without one the script gets an empty text, the same as it would
                   // see for no choice.
                   dialogs::DialogService *service = dialogsOf(self);
                   if (!service)
                       return textResult(QString());
                   // `last` goes in as the folder remembered by this object and comes back with
                   // whatever the call leaves in it. It is stored afterwards even when nothing was
                   // chosen, so successive calls on the same object share this memory.
                   QString last = self.lastFolder();
                   const QString chosen = sys::browseForFolder(*service, text(args, 0), text(args, 1), last);
                   self.setLastFolder(last);
                   return textResult(chosen);
               })),
        method(19, q("SHGetSpecialFolderPath"), {opt(q("id"), I, left)}, S, body([](Externals &, auto args) {
                   // A missing id must not fall back to 0 as window handles do below, because 0 is
                   // itself a folder id in the Windows numbering. The script gets an empty text
                   // instead.
                   const auto id = number(args, 0);
                   return textResult(id ? sys::specialFolderPath(*id) : QString());
               })),
        method(20, q("GetOpenFileName"),
               {opt(q("defExt"), S, none), opt(q("defFileName"), S, none), opt(q("filter"), S, none),
                opt(q("multiFiles"), B, false)},
               S, body([](Externals &self, auto args) {
                   dialogs::DialogService *service = dialogsOf(self);
                   if (!service)
                       return textResult(QString());
                   // The first three texts are passed in the order of the parameter list:
                   // extension, file name, filter. A left-out `multiFiles` reads as false, which
                   // asks for a single file.
                   return textResult(sys::openFileName(*service, text(args, 0), text(args, 1), text(args, 2),
                                                       flag(args, 3)));
               })),
        method(21, q("GetSaveFileName"),
               {opt(q("defExt"), S, none), opt(q("defFileName"), S, none), opt(q("filter"), S, none)}, S,
               body([](Externals &self, auto args) {
                   dialogs::DialogService *service = dialogsOf(self);
                   if (!service)
                       return textResult(QString());
                   // Same argument order as GetOpenFileName, but with no multi-file switch, since
                   // a save names one target.
                   return textResult(sys::saveFileName(*service, text(args, 0), text(args, 1), text(args, 2)));
               })),
        method(22, q("GetCommandLine"), {}, S, body([](Externals &, auto) {
                   return textResult(sys::commandLineAfterProgram(sys::processArguments()));
               })),
        method(23, q("GetEXEPath"), {}, S, body([](Externals &, auto) { return textResult(sys::executablePath()); })),
        method(24, q("GetCurrentDirectory"), {}, S,
               body([](Externals &, auto) { return textResult(sys::currentDirectory()); })),
        method(25, q("GetTempDirectory"), {}, S, body([](Externals &, auto) { return textResult(sys::tempDirectory()); })),
        method(26, q("GetSystemDirectory"), {}, S,
               body([](Externals &, auto) { return textResult(sys::systemDirectory()); })),
        method(27, q("GetWindowsDirectory"), {}, S,
               body([](Externals &, auto) { return textResult(sys::windowsDirectory()); })),
        method(28, q("GetProgramDirectory"), {}, S,
               body([](Externals &, auto) { return textResult(sys::programDirectory()); })),
        method(29, q("CreateDirectory"), path, B,
               body([](Externals &, auto args) { return Variant(sys::createDirectory(text(args, 0))); })),
        method(30, q("DeleteDirectory"), path, B,
               body([](Externals &, auto args) { return Variant(sys::deleteDirectory(text(args, 0))); })),
        method(31, q("DeleteFile"), path, B,
               body([](Externals &, auto args) { return Variant(sys::deleteFile(text(args, 0))); })),
        method(32, q("CopyFile"), {opt(q("srcFilePath"), S, left), opt(q("targetFilePathOrFolder"), S, left)}, B,
               body([](Externals &, auto args) { return Variant(sys::copyFile(text(args, 0), text(args, 1))); })),
        method(33, q("GetFileAttributes"), path, I,
               body([](Externals &, auto args) { return Variant(sys::fileAttributes(text(args, 0))); })),
        method(34, q("TrimPath"), path, S, body([](Externals &, auto args) {
                   // The length limit is checked on the text as given, before trimming. A path
                   // that is too long is therefore refused even if its trimmed form would fit, and
                   // the script cannot tell this from an empty input.
                   const QString given = text(args, 0);
                   if (given.isEmpty() || !sys::fitsPathLimit(given))
                       return textResult(QString());
                   return textResult(sys::trimPath(given, sys::PathStyle::native()));
               })),
        method(35, q("GetDesktopWindow"), {}, I,
               body([](Externals &, auto) { return Variant(sys::x11Windows().desktopWindow()); })),
        method(36, q("GetForegroundWindow"), {}, I,
               body([](Externals &, auto) { return Variant(sys::x11Windows().foregroundWindow()); })),
        method(37, q("SetForegroundWindow"), hwnd, B, body([](Externals &, auto args) {
                   // A missing or unconvertible handle becomes 0 and the call is still made, so
                   // the outcome is what the window function returns for 0. The other members
                   // taking `hwnd` follow the same rule.
                   return Variant(sys::x11Windows().setForegroundWindow(number(args, 0).value_or(0)));
               })),
        method(38, q("SendMessage"), message, I, body([](Externals &, auto args) {
                   // Each of the four numbers falls back to 0 on its own. Leaving out only
                   // `lParam` thus sends the same message as passing 0 for it.
                   return Variant(sys::x11Windows().sendMessage(number(args, 0).value_or(0), number(args, 1).value_or(0),
                                                                number(args, 2).value_or(0), number(args, 3).value_or(0)));
               })),
        method(39, q("PostMessage"), message, B, body([](Externals &, auto args) {
                   // Takes the same arguments as SendMessage but is declared with a boolean
                   // result, whereas SendMessage is declared to return an integer.
                   return Variant(sys::x11Windows().postMessage(number(args, 0).value_or(0), number(args, 1).value_or(0),
                                                                number(args, 2).value_or(0), number(args, 3).value_or(0)));
               })),
        method(40, q("GetWindowText"), hwnd, S, body([](Externals &, auto args) {
                   return textResult(sys::x11Windows().windowText(number(args, 0).value_or(0)));
               })),
        method(41, q("SetWindowText"), {opt(q("hwnd"), I, left), opt(q("text"), S, left)}, I,
               body([](Externals &, auto args) {
                   // Tells a missing text from an empty one. An empty text is passed on as the new
                   // title, while a missing one returns 0 here and leaves the window alone; text()
                   // alone would turn both into an empty title.
                   if (args.size() < 2 || !args[1].isString())
                       return Variant(int32_t(0));
                   return Variant(sys::x11Windows().setWindowText(number(args, 0).value_or(0), text(args, 1)));
               })),
        // The flag is a 32-bit integer, not a boolean: only true (-1) enables,
        // any other number such as 1 disables.
        method(42, q("EnableWindow"), {opt(q("hwnd"), I, left), opt(q("enabled"), I, left)}, B,
               body([](Externals &, auto args) {
                   // A missing flag compares unequal to -1 and so disables, like any other number.
                   // For example, EnableWindow(h, 1) gives number 1, `enable` is false and 0 is
                   // passed on, whereas -1 passes -1.
                   const bool enable = number(args, 1) == -1;
                   return Variant(sys::x11Windows().enableWindow(number(args, 0).value_or(0), enable ? -1 : 0));
               })),
        method(43, q("IsWindowEnabled"), hwnd, B, body([](Externals &, auto args) {
                   return Variant(sys::x11Windows().isWindowEnabled(number(args, 0).value_or(0)));
               })),
        method(44, q("ShowWindow"), {opt(q("hwnd"), I, left), opt(q("nCmdShow"), I, left)}, B,
               body([](Externals &, auto args) {
                   // A left-out `nCmdShow` is passed as 0, which in the Windows numbering is the
                   // command to hide the window.
                   return Variant(sys::x11Windows().showWindow(number(args, 0).value_or(0), number(args, 1).value_or(0)));
               })),
        method(45, q("IsWindowVisible"), hwnd, B, body([](Externals &, auto args) {
                   return Variant(sys::x11Windows().isWindowVisible(number(args, 0).value_or(0)));
               })),
        method(46, q("EnumWindow"), {opt(q("index"), I, left)}, I, body([](Externals &, auto args) {
                   // An omitted index means 0, so it gives the same result as asking for index 0
                   // explicitly.
                   return Variant(sys::x11Windows().enumWindow(number(args, 0).value_or(0)));
               })),
        method(47, q("GetClassName"), hwnd, S, body([](Externals &, auto args) {
                   return textResult(sys::x11Windows().className(number(args, 0).value_or(0)));
               })),
        method(48, q("Download"),
               {opt(q("url"), S, left), opt(q("filePath"), S, left), opt(q("callBack"), O, Variant::nothing())}, I,
               body([](Externals &, auto args) {
                   // The size check covers a call that arrives with only two arguments. The
                   // "nothing" value then becomes an empty progress function, so the download runs
                   // without reporting and cannot be cancelled by script.
                   const Variant callBack = args.size() > 2 ? args[2] : Variant::nothing();
                   return Variant(sys::download(text(args, 0), text(args, 1), progressCallback(callBack)));
               })),
        method(49, q("LogOff"), {}, B, body([](Externals &, auto) { return Variant(sys::LoginManager().logOff()); })),
        method(50, q("RestartWindows"), {}, B,
               body([](Externals &, auto) { return Variant(sys::LoginManager().restart()); })),
        method(51, q("ShutDown"), {}, B, body([](Externals &, auto) { return Variant(sys::LoginManager().shutDown()); })),
        method(52, q("DllRegisterServer"), {opt(q("dllPath"), S, left)}, I,
               body([](Externals &, auto args) { return Variant(sys::dllRegisterServer(text(args, 0))); })),
        method(53, q("DllUnregisterServer"), {opt(q("dllPath"), S, left)}, I,
               body([](Externals &, auto args) { return Variant(sys::dllUnregisterServer(text(args, 0))); })),
        method(55, q("LockWorkStation"), {}, B,
               body([](Externals &, auto) { return Variant(sys::LoginManager().lockWorkStation()); })),
        method(65, q("WriteTextFile"), {opt(q("path"), S, left), opt(q("text"), S, left), opt(q("append"), B, false)}, B,
               body([](Externals &, auto args) {
                   // Without `append` the flag is false. Missing path and text arrive as empty
                   // texts, so a left-out text cannot be told from a request to write an empty
                   // one.
                   return Variant(sys::writeTextFile(text(args, 0), text(args, 1), flag(args, 2)));
               })),
        propGet(66, q("argc"), {}, I,
                body([](Externals &, auto) { return Variant(int32_t(sys::processArguments().size())); })),
        propGet(67, q("argv"), {param(q("index"), I)}, S, body([](Externals &, auto args) {
                    // The index is declared as required, yet a missing number is still answered
                    // with an empty text. A negative or too large index is not checked here but
                    // handed to argumentAt with the whole list.
                    const auto index = number(args, 0);
                    return textResult(index ? sys::argumentAt(sys::processArguments(), *index) : QString());
                })),
    };
}

} // namespace lmf::externals
