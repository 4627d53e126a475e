// A library for the registration tests whose registration writes one value
// named after its own file, and stops inside the registration while a
// "<name>.hold" file is in LMF_HOLD_FOLDER, until a "release" file appears
// there: two registrations can then be made to overlap.
#include "error.h"
#include "inprocserver.h"
#include "settingsregistry.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>

using namespace lmf::automation;

namespace {

QString moduleName()
{
    return QFileInfo(inproc::modulePath(reinterpret_cast<const void *>(&moduleName))).completeBaseName();
}

} // namespace

LMF_INPROC_EXPORT int32_t DllRegisterServer()
{
    const QString name = moduleName();
    const QString folder = qEnvironmentVariable("LMF_HOLD_FOLDER");
    if (!folder.isEmpty() && QFile::exists(folder + QStringLiteral("/") + name + QStringLiteral(".hold"))) {
        QFile entered(folder + QStringLiteral("/") + name + QStringLiteral(".entered"));
        if (!entered.open(QIODevice::WriteOnly))
            return hr::Fail;
        entered.close();
        // The test releases the hold; the bound only keeps a broken test from hanging.
        for (int i = 0; i < 60000 && !QFile::exists(folder + QStringLiteral("/release")); ++i)
            QThread::msleep(1);
    }
    return SettingsRegistry::setValue(QStringLiteral("HKEY_CLASSES_ROOT\\LmfHold\\") + name, {},
                                      inproc::modulePath(reinterpret_cast<const void *>(&moduleName)))
               ? hr::Ok
               : hr::Fail;
}

LMF_INPROC_EXPORT int32_t DllUnregisterServer()
{
    return SettingsRegistry::removeKey(QStringLiteral("HKEY_CLASSES_ROOT\\LmfHold\\") + moduleName()) ? hr::Ok : hr::Fail;
}
