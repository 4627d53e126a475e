#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace lmf::automation {

// The per-user settings file that stands in for the system registry: class
// registrations written by self-registering libraries, and values such as
// "ProgramFilesDir" under
// "HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion".
//
// Keys are paths of names separated by "\" (or "/"), values are named texts;
// both are compared ignoring case, as the registry does. The value named ""
// is a key's default value.
//
// The file is $LMF_REGISTRY_FILE when that is set (tests point it at a
// temporary file), else "lmf/registry.ini" in the user's configuration
// folder. Every call reads or writes the file under one process-wide lock,
// so two processes (or a library registered by one and created by another)
// see each other's changes; any thread may call.
class SettingsRegistry
{
public:
    static QString filePath();

    static std::optional<QString> value(const QString &keyPath, const QString &name = {});
    static bool setValue(const QString &keyPath, const QString &name, const QString &value);
    static bool removeValue(const QString &keyPath, const QString &name = {});
    // Removes the key with all its values and sub-keys.
    static bool removeKey(const QString &keyPath);
    static bool keyExists(const QString &keyPath);
    static QStringList subKeys(const QString &keyPath); // in lower case
};

} // namespace lmf::automation
