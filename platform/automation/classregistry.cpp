/*
 * Turns a class name or identifier into a live object, made by a factory in this process or by a
 * shared library named in the settings file. create() gets the class identifier from
 * resolveClsid(), looks for a factory in m_byClsid, and otherwise reads the InprocServer32 value,
 * loads that library through keepLoaded() and calls its DllCreateInstance. registerClasses() and
 * unregisterClasses() write and remove the settings keys that these lookups read. m_mutex guards
 * the two maps of a registry object, while the table of loaded libraries is shared by the whole
 * process under its own mutex.
 */
#include "classregistry.h"

#include "inprocserver.h"
#include "settingsregistry.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <dlfcn.h>

namespace lmf::automation {

namespace {

// Has no trailing backslash: each use below adds its own separator.
const QString kClassesRoot = QStringLiteral("HKEY_CLASSES_ROOT");

// The name goes into the description and the reason into source; an empty reason leaves source as
// Error::vb set it.
Error cannotCreate(const QString &name, const QString &why)
{
    Error e = Error::vb(err::CantCreateObject);
    e.description += QStringLiteral(": '%1'").arg(name);
    if (!why.isEmpty())
        e.source = why;
    return e;
}

QString dlErrorText()
{
    // dlerror() clears its message when read, so this must run once, straight after the failing
    // call, before another dl function replaces the text.
    const char *e = dlerror();
    return e ? QString::fromLocal8Bit(e) : QString();
}

// dlopen takes a bare name as "search the library path"; a path given to us
// means a file.
QByteArray libraryFileName(const QString &path)
{
    QFileInfo info(path);
    // A bare "foo.so" that exists in the current directory becomes an absolute path, so dlopen
    // opens that file. A name that matches no file goes through unchanged and is still searched
    // for.
    if (info.exists())
        return QFile::encodeName(info.absoluteFilePath());
    return QFile::encodeName(path);
}

// Libraries that made objects stay loaded: their objects' code lives there.
struct LoadedLibraries
{
    std::mutex mutex;
    // Keyed by the result of libraryFileName(). Entries are never erased, so a handle taken from
    // here stays valid after the lock is released.
    std::map<QByteArray, void *> handles;
};

LoadedLibraries &loadedLibraries()
{
    static LoadedLibraries libs;
    return libs;
}

Result<void *> keepLoaded(const QString &path)
{
    const QByteArray file = libraryFileName(path);
    auto &libs = loadedLibraries();
    std::lock_guard lock(libs.mutex);
    if (auto it = libs.handles.find(file); it != libs.handles.end())
        return it->second;
    // RTLD_NOW makes an unresolved symbol fail here, where it can be reported, and not in a later
    // call. RTLD_LOCAL keeps one library's exports, such as DllCreateInstance, from satisfying
    // lookups of another. A failure is not stored, so the next request tries again.
    void *handle = dlopen(file.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        Error e = Error::vb(48); // "Error in loading DLL"
        e.source = dlErrorText();
        return e;
    }
    libs.handles.emplace(file, handle);
    return handle;
}

Result<int32_t> callRegistrationEntry(const QString &libraryPath, const char *entry)
{
    const QByteArray file = libraryFileName(libraryPath);
    // Never unloaded: what the entry leaves behind in the process (the
    // settings cache holds the registry values it wrote, whose text may sit
    // in the library's own constant data) must stay readable after it.
    void *handle = dlopen(file.constData(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle) {
        Error e = Error::vb(48);
        e.source = dlErrorText();
        return e;
    }
    auto fn = reinterpret_cast<inproc::RegisterFn>(dlsym(handle, entry));
    if (!fn) {
        Error e = Error::vb(453); // "Specified DLL function not found"
        e.source = QString::fromLatin1(entry);
        dlclose(handle);
        return e;
    }
    const int32_t rc = fn();
    // With RTLD_NODELETE this only gives back the reference; the code and static data stay mapped,
    // and a later dlopen finds them as they were left.
    dlclose(handle);
    return rc;
}

} // namespace

ClassRegistry &ClassRegistry::instance()
{
    static ClassRegistry registry;
    return registry;
}

std::optional<QString> ClassRegistry::normalizeClsid(const QString &text)
{
    static const QRegularExpression re(QStringLiteral(
        "^\\{?([0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12})\\}?$"));
    const QString t = text.trimmed();
    const auto m = re.match(t);
    if (!m.hasMatch())
        return std::nullopt;
    // Braces come in pairs or not at all.
    if (t.startsWith(u'{') != t.endsWith(u'}'))
        return std::nullopt;
    // The capture leaves out the braces, so they are added exactly once:
    // "fcdc8ab8-0191-43f9-9ab9-a62a4858698a" and its braced form both give
    // "{FCDC8AB8-0191-43F9-9AB9-A62A4858698A}".
    return u'{' + m.captured(1).toUpper() + u'}';
}

void ClassRegistry::registerFactory(const ClassInfo &info, ClassFactory factory)
{
    const auto clsid = normalizeClsid(info.clsid);
    std::lock_guard lock(m_mutex);
    // An identifier that does not normalize is kept as written; unregisterFactory() falls back the
    // same way, so both arrive at the same key.
    const QString key = clsid.value_or(info.clsid);
    m_byClsid[key] = Entry{info, std::move(factory)};
    if (!info.progId.isEmpty())
        m_progIds[info.progId.toCaseFolded()] = key;
}

void ClassRegistry::unregisterFactory(const QString &clsid)
{
    const QString key = normalizeClsid(clsid).value_or(clsid);
    std::lock_guard lock(m_mutex);
    auto it = m_byClsid.find(key);
    if (it == m_byClsid.end())
        return;
    // The name is known only from the entry, so it must be erased before the entry itself goes.
    m_progIds.erase(it->second.info.progId.toCaseFolded());
    m_byClsid.erase(it);
}

std::optional<QString> ClassRegistry::resolveClsid(const QString &progIdOrClsid)
{
    const QString name = progIdOrClsid.trimmed();
    if (name.isEmpty())
        return std::nullopt;
    {
        // The inner scope ends the lock early: std::mutex is not recursive, and the identifier
        // branch below locks it again.
        std::lock_guard lock(m_mutex);
        if (auto it = m_progIds.find(name.toCaseFolded()); it != m_progIds.end())
            return it->second;
    }
    // Class names never hold "\", which would walk into another key.
    if (!name.contains(u'\\') && !name.contains(u'/')) {
        if (auto clsid = SettingsRegistry::value(kClassesRoot + u'\\' + name + QStringLiteral("\\CLSID")))
            if (auto normal = normalizeClsid(*clsid))
                return normal;
    }
    // A well-formed identifier is not enough: it must have a factory here or a CLSID key in the
    // settings file, or the result is nullopt.
    if (auto clsid = normalizeClsid(name)) {
        std::lock_guard lock(m_mutex);
        if (m_byClsid.count(*clsid))
            return clsid;
        if (SettingsRegistry::keyExists(kClassesRoot + QStringLiteral("\\CLSID\\") + *clsid))
            return clsid;
    }
    return std::nullopt;
}

Result<DispatchPtr> ClassRegistry::create(const QString &progIdOrClsid)
{
    const auto clsid = resolveClsid(progIdOrClsid);
    if (!clsid)
        return cannotCreate(progIdOrClsid, QStringLiteral("class not registered"));

    // The factory is copied under the lock and run after it, so it may itself call into this
    // registry, and a concurrent unregisterFactory() cannot destroy it while it runs.
    ClassFactory factory;
    {
        std::lock_guard lock(m_mutex);
        if (auto it = m_byClsid.find(*clsid); it != m_byClsid.end())
            factory = it->second.factory;
    }
    if (factory) {
        auto object = factory();
        if (!object)
            return cannotCreate(progIdOrClsid, object.error().description);
        // A null object counts as a failure, so a successful result always holds an object.
        if (!object.value())
            return cannotCreate(progIdOrClsid, QStringLiteral("factory made no object"));
        return object;
    }

    const auto library = SettingsRegistry::value(kClassesRoot + QStringLiteral("\\CLSID\\") + *clsid + QStringLiteral("\\InprocServer32"));
    if (!library || library->isEmpty())
        return cannotCreate(progIdOrClsid, QStringLiteral("no in-process server"));
    auto handle = keepLoaded(*library);
    if (!handle)
        return cannotCreate(progIdOrClsid, handle.error().source);
    auto createInstance = reinterpret_cast<inproc::CreateInstanceFn>(dlsym(handle.value(), "DllCreateInstance"));
    if (!createInstance)
        return cannotCreate(progIdOrClsid, QStringLiteral("library has no DllCreateInstance"));
    DispatchPtr object;
    // The identifier's text is only lent for the call; it belongs to the local clsid.
    const int32_t rc = createInstance(reinterpret_cast<const char16_t *>(clsid->utf16()), &object);
    // Success needs both a zero code and an object. The unsigned cast and zero padding give eight
    // digits: -1 shows as 0xffffffff, 1 as 0x00000001.
    if (rc != 0 || !object)
        return cannotCreate(progIdOrClsid, QStringLiteral("DllCreateInstance returned 0x%1").arg(uint32_t(rc), 8, 16, QChar(u'0')));
    return object;
}

Result<int32_t> ClassRegistry::registerServer(const QString &libraryPath)
{
    return callRegistrationEntry(libraryPath, "DllRegisterServer");
}

Result<int32_t> ClassRegistry::unregisterServer(const QString &libraryPath)
{
    return callRegistrationEntry(libraryPath, "DllUnregisterServer");
}

// --- helpers for libraries ---

namespace inproc {

QString modulePath(const void *address)
{
    // The address must lie inside the wanted library, for example one of its own functions. Unlike
    // many C calls, dladdr returns zero on failure; the empty path then makes registerClasses()
    // return hr::Fail.
    Dl_info info{};
    if (!dladdr(address, &info) || !info.dli_fname)
        return {};
    return QFileInfo(QFile::decodeName(info.dli_fname)).absoluteFilePath();
}

int32_t registerClasses(std::span<const ClassInfo> classes, const QString &libraryPath)
{
    if (libraryPath.isEmpty())
        return hr::Fail;
    for (const ClassInfo &c : classes) {
        const auto clsid = ClassRegistry::normalizeClsid(c.clsid);
        if (!clsid)
            return hr::Fail;
        const QString classKey = kClassesRoot + QStringLiteral("\\CLSID\\") + *clsid;
        // The {} selects the key's default value. The && chain skips the remaining writes once one
        // fails.
        bool ok = SettingsRegistry::setValue(classKey, {}, c.description)
                  && SettingsRegistry::setValue(classKey + QStringLiteral("\\InprocServer32"), {}, libraryPath);
        // Without a progId the class can be created only by its identifier.
        if (!c.progId.isEmpty()) {
            ok = ok && SettingsRegistry::setValue(classKey + QStringLiteral("\\ProgID"), {}, c.progId)
                 && SettingsRegistry::setValue(kClassesRoot + u'\\' + c.progId, {}, c.description)
                 && SettingsRegistry::setValue(kClassesRoot + u'\\' + c.progId + QStringLiteral("\\CLSID"), {}, *clsid);
        }
        if (!ok)
            return hr::Fail;
    }
    return hr::Ok;
}

int32_t unregisterClasses(std::span<const ClassInfo> classes)
{
    // Only a malformed identifier gives hr::Fail; the outcome of removeKey() is not consulted, so
    // keys that are already gone do not matter.
    for (const ClassInfo &c : classes) {
        const auto clsid = ClassRegistry::normalizeClsid(c.clsid);
        if (!clsid)
            return hr::Fail;
        SettingsRegistry::removeKey(kClassesRoot + QStringLiteral("\\CLSID\\") + *clsid);
        if (!c.progId.isEmpty())
            SettingsRegistry::removeKey(kClassesRoot + u'\\' + c.progId);
    }
    return hr::Ok;
}

} // namespace inproc

} // namespace lmf::automation
