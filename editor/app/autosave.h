#pragma once

#include <QString>

#include <memory>

class QLockFile;

namespace lmf::editor {

// The recovery copies of unsaved work. Each running editor holds one
// numbered slot of the recovery folder, locked for as long as it runs: the
// copy "slot-N.tpr" (written by the project writer, with its images in
// "slot-N_images"), and "slot-N.path", the project path it is a copy of. A
// slot whose lock is free but that still holds a copy was left by an editor
// that did not close normally.
class Autosave
{
public:
    // The editor's data folder: "$XDG_DATA_HOME/lmf/lmf_template_editor"
    // (by default under ~/.local/share), named like its settings file.
    static QString dataFolder();
    // The recovery folder: "recovery" in the data folder.
    static QString defaultFolder();
    // Where earlier versions kept their copies:
    // "$XDG_DATA_HOME/Lumaform Template Editor/recovery".
    static QString earlierFolder();
    // Moves the copies an earlier version left in `from` into `to`, each with
    // its images and note, so none is lost; a copy whose slot number is taken
    // in `to` gets a free one. Copies of an editor still running there stay.
    // Returns a line for each copy that could not be moved; `from` (and its
    // parent, when empty) is removed once nothing is left in it.
    static QStringList adoptCopies(const QString &from, const QString &to);

    explicit Autosave(QString folder);
    ~Autosave();
    Autosave(const Autosave &) = delete;
    Autosave &operator=(const Autosave &) = delete;

    // Takes a slot: one left behind with a copy first (unless
    // `skipLeftovers`), else the lowest free one. False when no slot can be
    // taken (the folder cannot be made).
    bool claimSlot(bool skipLeftovers = false);
    bool hasSlot() const { return m_slot > 0; }
    // True when the slot claimed holds a copy left by an editor that did not
    // close normally (until the copy is removed or set aside).
    bool holdsLeftover() const { return m_leftover; }
    // Keeps the left-behind copy for a later start and takes another slot.
    bool setLeftoverAside();

    QString copyPath() const;
    bool hasCopy() const;
    // The project path the copy was made of; empty for a new project.
    QString originalPath() const;
    // Records the project path beside the copy, replacing the old note only
    // once the new one is complete.
    bool writeOriginalPath(const QString &projectPath);
    // Removes the copy and its note; `withImages` also its images folder,
    // which the page may still show while the editor runs.
    void removeCopy(bool withImages);

private:
    QString slotFile(int slot, const QString &suffix) const;
    bool tryClaim(int slot);
    void release();

    QString m_folder;
    std::unique_ptr<QLockFile> m_lock;
    int m_slot = 0;
    bool m_leftover = false;
};

} // namespace lmf::editor
