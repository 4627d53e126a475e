// The library's exports: self-registration in the settings-file registry and
// object creation for the class registry (see inprocserver.h).
#include "commondialog.h"
#include "inprocserver.h"
#include "lmfsystemutilities.h"
#include "settingsregistry.h"

using namespace lmf::automation;
using lmf::utilities::CommonDialog;
using lmf::utilities::LmfSystemUtilities;

namespace {

// Built on first use: the class descriptions are statics of other files,
// whose initialisation order relative to this one is not defined.
std::span<const ClassInfo> classes()
{
    static const ClassInfo list[] = {LmfSystemUtilities::kClass, CommonDialog::kClass};
    return list;
}

const QString kClassesRoot = QStringLiteral("HKEY_CLASSES_ROOT\\");

QString typeLibKey()
{
    return kClassesRoot + QStringLiteral("TypeLib\\") + LmfSystemUtilities::kLibraryId;
}

QString interfaceKey()
{
    return kClassesRoot + QStringLiteral("Interface\\") + LmfSystemUtilities::info().iid();
}

// The type library and interface entries the platform keeps beside a class.
bool registerTypeLibrary(const QString &libraryPath)
{
    const QString classKey = kClassesRoot + QStringLiteral("CLSID\\") + LmfSystemUtilities::kClass.clsid;
    return SettingsRegistry::setValue(classKey + QStringLiteral("\\TypeLib"), {}, LmfSystemUtilities::kLibraryId)
        && SettingsRegistry::setValue(classKey + QStringLiteral("\\VERSION"), {}, QStringLiteral("1.0"))
        && SettingsRegistry::setValue(typeLibKey() + QStringLiteral("\\1.0"), {}, QStringLiteral("LMF"))
        && SettingsRegistry::setValue(typeLibKey() + QStringLiteral("\\1.0\\0\\linux"), {}, libraryPath)
        && SettingsRegistry::setValue(interfaceKey(), {}, LmfSystemUtilities::info().name())
        && SettingsRegistry::setValue(interfaceKey() + QStringLiteral("\\TypeLib"), {}, LmfSystemUtilities::kLibraryId)
        && SettingsRegistry::setValue(interfaceKey() + QStringLiteral("\\TypeLib"), QStringLiteral("Version"), QStringLiteral("1.0"));
}

} // namespace

LMF_INPROC_EXPORT int32_t DllRegisterServer()
{
    const QString path = inproc::modulePath(reinterpret_cast<const void *>(&DllRegisterServer));
    const int32_t rc = inproc::registerClasses(classes(), path);
    if (rc != hr::Ok)
        return rc;
    return registerTypeLibrary(path) ? hr::Ok : hr::Fail;
}

LMF_INPROC_EXPORT int32_t DllUnregisterServer()
{
    const int32_t rc = inproc::unregisterClasses(classes());
    // Keys already gone are fine: unregistering twice is not an error.
    SettingsRegistry::removeKey(typeLibKey());
    SettingsRegistry::removeKey(interfaceKey());
    return rc;
}

LMF_INPROC_EXPORT int32_t DllCreateInstance(const char16_t *clsid, DispatchPtr *object)
{
    const QString id = QString::fromUtf16(clsid);
    if (id == LmfSystemUtilities::kClass.clsid)
        *object = std::make_shared<LmfSystemUtilities>();
    else if (id == CommonDialog::kClass.clsid)
        *object = std::make_shared<CommonDialog>();
    else
        return hr::ClassNotAvailable;
    return hr::Ok;
}
