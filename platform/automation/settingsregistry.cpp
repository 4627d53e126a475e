/*
 * Keeps registry-like keys and values in an INI file through QSettings. Key paths and value names
 * are folded to one stored form, and operations on the file then take the process-wide mutex and
 * open a QSettings object of their own for the length of the call. setValue() writes marker
 * entries for a key and its parents, and keyExists() and removeKey() go by that marker, not by
 * whether the key has values.
 */
#include "settingsregistry.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <mutex>

namespace lmf::automation {

namespace {

// The mutex is not recursive, so code that holds it must not call another function here that locks
// it. filePath() takes no lock and may be called either way.
std::mutex &fileMutex()
{
    static std::mutex m;
    return m;
}

// Registry paths are case-insensitive; the file stores them folded.
QString groupOf(const QString &keyPath)
{
    // "\HKLM\\Software\" becomes "hklm/software". A path of separators alone becomes empty, which
    // setValue() and removeKey() refuse.
    QString g = keyPath.toCaseFolded();
    g.replace(u'\\', u'/');
    // One pass turns "////" into "//", so the replacement repeats until no double slash is left.
    while (g.contains(QStringLiteral("//")))
        g.replace(QStringLiteral("//"), QStringLiteral("/"));
    while (g.startsWith(u'/'))
        g.remove(0, 1);
    while (g.endsWith(u'/'))
        g.chop(1);
    return g;
}

QString valueKey(const QString &name)
{
    // "/" would start a sub-group; the registry allows it in value names.
    QString n = name.isEmpty() ? QStringLiteral("(default)") : name.toCaseFolded();
    n.replace(u'/', u'\\');
    return n;
}

// A key exists while it has its marker value, so empty keys survive.
const QString kKeyMarker = QStringLiteral(".key");

} // namespace

QString SettingsRegistry::filePath()
{
    // Read again on each call, so a change of the variable takes effect with the next operation.
    // An empty variable counts as unset.
    const QByteArray overridePath = qgetenv("LMF_REGISTRY_FILE");
    if (!overridePath.isEmpty())
        return QString::fromLocal8Bit(overridePath);
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/lmf/registry.ini");
}

std::optional<QString> SettingsRegistry::value(const QString &keyPath, const QString &name)
{
    std::lock_guard lock(fileMutex());
    QSettings s(filePath(), QSettings::IniFormat);
    const QString key = groupOf(keyPath) + u'/' + valueKey(name);
    const QVariant v = s.value(key);
    if (!v.isValid())
        return std::nullopt;
    return v.toString();
}

bool SettingsRegistry::setValue(const QString &keyPath, const QString &name, const QString &value)
{
    const QString group = groupOf(keyPath);
    if (group.isEmpty())
        return false;
    std::lock_guard lock(fileMutex());
    const QString path = filePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSettings s(path, QSettings::IniFormat);
    // Mark every key along the path, as creating a registry key creates its parents.
    const QStringList parts = group.split(u'/');
    QString prefix;
    for (const QString &part : parts) {
        // For "a\b\c" this marks a, a/b and a/b/c in turn.
        prefix += (prefix.isEmpty() ? QString() : QStringLiteral("/")) + part;
        s.setValue(prefix + u'/' + kKeyMarker, true);
    }
    s.setValue(group + u'/' + valueKey(name), value);
    // Writes the change out now, so that the status read next covers the write as well.
    s.sync();
    return s.status() == QSettings::NoError;
}

bool SettingsRegistry::removeValue(const QString &keyPath, const QString &name)
{
    std::lock_guard lock(fileMutex());
    QSettings s(filePath(), QSettings::IniFormat);
    const QString key = groupOf(keyPath) + u'/' + valueKey(name);
    // Tells an absent value from a removed one. The marker is left alone, so a key outlives its
    // last value.
    if (!s.contains(key))
        return false;
    s.remove(key);
    s.sync();
    return s.status() == QSettings::NoError;
}

bool SettingsRegistry::removeKey(const QString &keyPath)
{
    const QString group = groupOf(keyPath);
    if (group.isEmpty())
        return false;
    std::lock_guard lock(fileMutex());
    QSettings s(filePath(), QSettings::IniFormat);
    if (!s.contains(group + u'/' + kKeyMarker))
        return false;
    // Removing a group takes everything below it, sub-key markers included; the parents keep
    // theirs.
    s.remove(group);
    s.sync();
    return s.status() == QSettings::NoError;
}

bool SettingsRegistry::keyExists(const QString &keyPath)
{
    std::lock_guard lock(fileMutex());
    QSettings s(filePath(), QSettings::IniFormat);
    return s.contains(groupOf(keyPath) + u'/' + kKeyMarker);
}

QStringList SettingsRegistry::subKeys(const QString &keyPath)
{
    std::lock_guard lock(fileMutex());
    QSettings s(filePath(), QSettings::IniFormat);
    // An empty path lists the top-level keys, and an unknown key gives an empty list.
    s.beginGroup(groupOf(keyPath));
    return s.childGroups();
}

} // namespace lmf::automation
