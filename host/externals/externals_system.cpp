// The members of `external` that wrap operating-system services: their
// places in the member table (ids, names, kinds, parameters with defaults).
// Each body answers with the member's failure result until it is built.

#include "externals.h"

namespace lmf::externals {

using namespace automation;

namespace {

// A body that does nothing and reports `failure`.
MemberHandler failsWith(Variant failure)
{
    return [failure](Dispatch &, std::span<const Variant>) -> Result<Variant> { return failure; };
}

} // namespace

std::vector<MemberInfo> Externals::systemMembers()
{
    const auto S = VarType::String;
    const auto B = VarType::Bool;
    const auto I = VarType::Int32;
    const auto O = VarType::Object;
    auto q = [](const char *s) { return QString::fromLatin1(s); };
    const Variant no(false);
    const Variant none{QString()};
    const Variant zero(int32_t(0));
    const Variant minusOne(int32_t(-1));
    const std::vector<ParamInfo> hwnd = {param(q("hwnd"), I)};
    const std::vector<ParamInfo> message = {param(q("hwnd"), I), param(q("msg"), I), param(q("wParam"), I),
                                            param(q("lParam"), I)};
    return {
        method(17, q("ShellExecute"), {param(q("pathOrURL"), S)}, B, failsWith(no)),
        method(18, q("SHBrowseForFolder"), {opt(q("defaultFolder"), S, none), opt(q("title"), S, none)}, S,
               failsWith(none)),
        method(19, q("SHGetSpecialFolderPath"), {param(q("id"), I)}, S, failsWith(none)),
        method(20, q("GetOpenFileName"),
               {opt(q("defExt"), S, none), opt(q("defFileName"), S, none), opt(q("filter"), S, none),
                opt(q("multiFiles"), B, false)},
               S, failsWith(none)),
        method(21, q("GetSaveFileName"),
               {opt(q("defExt"), S, none), opt(q("defFileName"), S, none), opt(q("filter"), S, none)}, S,
               failsWith(none)),
        method(22, q("GetCommandLine"), {}, S, failsWith(none)),
        method(23, q("GetEXEPath"), {}, S, failsWith(none)),
        method(24, q("GetCurrentDirectory"), {}, S, failsWith(none)),
        method(25, q("GetTempDirectory"), {}, S, failsWith(none)),
        method(26, q("GetSystemDirectory"), {}, S, failsWith(none)),
        method(27, q("GetWindowsDirectory"), {}, S, failsWith(none)),
        method(28, q("GetProgramDirectory"), {}, S, failsWith(none)),
        method(29, q("CreateDirectory"), {param(q("path"), S)}, B, failsWith(no)),
        method(30, q("DeleteDirectory"), {param(q("path"), S)}, B, failsWith(no)),
        method(31, q("DeleteFile"), {param(q("path"), S)}, B, failsWith(no)),
        method(32, q("CopyFile"), {param(q("srcFilePath"), S), param(q("targetFilePathOrFolder"), S)}, B,
               failsWith(no)),
        method(33, q("GetFileAttributes"), {param(q("path"), S)}, I, failsWith(minusOne)),
        method(34, q("TrimPath"), {param(q("path"), S)}, S, failsWith(none)),
        method(35, q("GetDesktopWindow"), {}, I, failsWith(zero)),
        method(36, q("GetForegroundWindow"), {}, I, failsWith(zero)),
        method(37, q("SetForegroundWindow"), hwnd, B, failsWith(no)),
        method(38, q("SendMessage"), message, I, failsWith(zero)),
        method(39, q("PostMessage"), message, B, failsWith(no)),
        method(40, q("GetWindowText"), hwnd, S, failsWith(none)),
        method(41, q("SetWindowText"), {param(q("hwnd"), I), param(q("text"), S)}, I, failsWith(zero)),
        method(42, q("EnableWindow"), {param(q("hwnd"), I), param(q("enabled"), B)}, B, failsWith(no)),
        method(43, q("IsWindowEnabled"), hwnd, B, failsWith(no)),
        method(44, q("ShowWindow"), {param(q("hwnd"), I), param(q("nCmdShow"), I)}, B, failsWith(no)),
        method(45, q("IsWindowVisible"), hwnd, B, failsWith(no)),
        method(46, q("EnumWindow"), {param(q("index"), I)}, I, failsWith(zero)),
        method(47, q("GetClassName"), hwnd, S, failsWith(none)),
        method(48, q("Download"),
               {param(q("url"), S), param(q("filePath"), S), opt(q("callBack"), O, Variant::nothing())}, I,
               failsWith(Variant(int32_t(hr::Fail)))),
        method(49, q("LogOff"), {}, B, failsWith(no)),
        method(50, q("RestartWindows"), {}, B, failsWith(no)),
        method(51, q("ShutDown"), {}, B, failsWith(no)),
        method(52, q("DllRegisterServer"), {param(q("dllPath"), S)}, I, failsWith(minusOne)),
        method(53, q("DllUnregisterServer"), {param(q("dllPath"), S)}, I, failsWith(minusOne)),
        method(55, q("LockWorkStation"), {}, B, failsWith(no)),
        method(65, q("WriteTextFile"), {param(q("path"), S), param(q("text"), S), opt(q("append"), B, false)}, B,
               failsWith(no)),
        propGet(66, q("argc"), {}, I, failsWith(zero)),
        propGet(67, q("argv"), {param(q("index"), I)}, S, failsWith(none)),
    };
}

} // namespace lmf::externals
