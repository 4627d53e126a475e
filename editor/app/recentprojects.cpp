/*
 * Holds a newest-first list of file paths in memory and mirrors it to QSettings: construction
 * loads and tidies it, and later changes write the whole list back.
 */
#include "recentprojects.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace lmf::editor {

namespace {

const char *const kKey = "recentProjects";

} // namespace

RecentProjects::RecentProjects()
{
    const QSettings store{settingsOrganisation(), settingsApplication()};
    m_paths = store.value(QLatin1String(kKey)).toStringList();
    // Blanks and duplicates go before the trim, so they cannot push real entries past the limit.
    m_paths.removeAll(QString());
    m_paths.removeDuplicates();
    while (m_paths.size() > kMaxEntries)
        m_paths.removeLast();
}

void RecentProjects::add(const QString &path)
{
    const QString full = QFileInfo(path).absoluteFilePath();
    // Re-adding a listed path moves it to the front, so a full list of 8 loses nothing.
    m_paths.removeAll(full);
    m_paths.prepend(full);
    while (m_paths.size() > kMaxEntries)
        m_paths.removeLast();
    save();
}

void RecentProjects::remove(const QString &path)
{
    // Matches the exact text, unlike add, which makes paths absolute first; a relative path finds
    // nothing.
    if (m_paths.removeAll(path) > 0)
        save();
}

QStringList RecentProjects::removeMissing()
{
    QStringList gone;
    for (const QString &path : std::as_const(m_paths))
        if (!QFileInfo(path).isFile())
            gone.append(path);
    // Removal waits until the scan ends, because changing m_paths inside that loop would
    // invalidate its iterators.
    for (const QString &path : std::as_const(gone))
        m_paths.removeAll(path);
    if (!gone.isEmpty())
        save();
    return gone;
}

void RecentProjects::save() const
{
    QSettings store{settingsOrganisation(), settingsApplication()};
    store.setValue(QLatin1String(kKey), m_paths);
    store.sync();
}

} // namespace lmf::editor
