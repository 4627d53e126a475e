#pragma once

#include "dispatch.h"
#include "error.h"

#include <QString>

#include <functional>
#include <map>
#include <mutex>
#include <optional>

namespace lmf::automation {

// A creatable class: its programmatic identifier ("LMF.lmfSystemUtilities")
// and its class identifier in brace form ("{FCDC8AB8-...}").
struct ClassInfo
{
    QString progId;
    QString clsid;
    QString description;
};

using ClassFactory = std::function<Result<DispatchPtr>()>;

// The component runtime's class registry: what CreateObject and
// `new ActiveXObject(...)` use.
//
// Two sources of classes:
// - factories registered by this process (registerFactory), such as the
//   host's own classes; they are not written anywhere;
// - in-process libraries registered in the settings file (SettingsRegistry)
//   by their own DllRegisterServer (see inprocserver.h). create() loads such
//   a library with dlopen and asks its exported DllCreateInstance for the
//   object. A loaded library stays loaded for the life of the process,
//   because its objects' code lives in it.
//
// Settings-file layout (as the platform's registry has it):
//   HKEY_CLASSES_ROOT\<progId>\CLSID            (default) = {clsid}
//   HKEY_CLASSES_ROOT\CLSID\{clsid}\ProgID      (default) = progId
//   HKEY_CLASSES_ROOT\CLSID\{clsid}\InprocServer32 (default) = library path
//
// Thread-safe. instance() is the process's registry; tests may make their
// own objects to model a restart (the settings file is the shared state).
class ClassRegistry
{
public:
    ClassRegistry() = default;
    static ClassRegistry &instance();

    void registerFactory(const ClassInfo &info, ClassFactory factory);
    void unregisterFactory(const QString &clsid);

    // progIdOrClsid: a programmatic identifier (ignoring case) or, failing
    // that, a class identifier in brace form. Errors: 429 "ActiveX component
    // can't create object" with a description that says why.
    Result<DispatchPtr> create(const QString &progIdOrClsid);

    // The class identifier for a programmatic identifier (or the identifier
    // itself when it already is one in brace form and known); nullopt when
    // unknown.
    std::optional<QString> resolveClsid(const QString &progIdOrClsid);

    // Loads the library, calls its exported DllRegisterServer /
    // DllUnregisterServer and unloads it again (unless an object of it is
    // alive). The value is that function's return code; an Error when the
    // library cannot be loaded or lacks the function.
    static Result<int32_t> registerServer(const QString &libraryPath);
    static Result<int32_t> unregisterServer(const QString &libraryPath);

    // Brace form, upper case ("{FCDC8AB8-0191-43F9-9AB9-A62A4858698A}"), or
    // nullopt when text is not a class identifier (with or without braces).
    static std::optional<QString> normalizeClsid(const QString &text);

private:
    struct Entry
    {
        ClassInfo info;
        ClassFactory factory;
    };
    std::mutex m_mutex;
    std::map<QString, Entry> m_byClsid;   // upper-case brace form
    std::map<QString, QString> m_progIds; // lower-case progId -> clsid
};

} // namespace lmf::automation
