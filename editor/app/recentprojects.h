#pragma once

#include <QStringList>

namespace lmf::editor {

// The editor's settings file (under the user's configuration folder).
inline QString settingsOrganisation() { return QStringLiteral("lmf"); }
inline QString settingsApplication() { return QStringLiteral("lmf_template_editor"); }

// The projects opened or saved last, newest first, kept in the user's
// settings so the next run offers them under File > Recent Projects.
class RecentProjects
{
public:
    static constexpr int kMaxEntries = 8;

    // Reads the list from the settings.
    RecentProjects();

    const QStringList &paths() const { return m_paths; }
    // Puts `path` first (once), keeps the newest kMaxEntries, and saves.
    void add(const QString &path);
    // Drops `path` and saves.
    void remove(const QString &path);
    // Drops the entries whose files are gone, saves, and returns them.
    QStringList removeMissing();

private:
    void save() const;

    QStringList m_paths;
};

} // namespace lmf::editor
