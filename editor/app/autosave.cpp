/*
 * Keeps recovery copies in numbered slots of a folder, where a lock file per slot tells a running
 * editor's copy from one left behind. claimSlot picks a slot and holds its lock in m_lock; the
 * methods for the copy, its note and their removal then work on m_slot and give up while it is 0.
 * Destruction frees the lock but leaves the files, so a copy not removed before that is a leftover
 * to a later claimSlot. adoptCopies needs no object and moves whole slots from one folder to
 * another.
 */
#include "autosave.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>

namespace lmf::editor {

namespace {
// More editors than this at once are not expected; the rest run without copies.
constexpr int kMaxSlots = 64;
} // namespace

QString Autosave::dataFolder()
{
    // The same two names as the settings file ("lmf/lmf_template_editor.conf"),
    // whatever the application object is called.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/lmf/lmf_template_editor");
}

QString Autosave::defaultFolder()
{
    return dataFolder() + QStringLiteral("/recovery");
}

QString Autosave::earlierFolder()
{
    // Named by the application name, before the data folder took the
    // settings' names.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
           + QStringLiteral("/Lumaform Template Editor/recovery");
}

namespace {

QString slotName(int slot, const QString &suffix)
{
    return QStringLiteral("slot-%1").arg(slot) + suffix;
}

const QStringList &slotSuffixes()
{
    static const QStringList suffixes = {QStringLiteral(".tpr"), QStringLiteral(".path"), QStringLiteral("_images"),
                                         QStringLiteral(".lock")};
    return suffixes;
}

// The lock file counts as well, so a number held by a running editor is not free even before that
// editor has written a copy.
bool slotFree(const QDir &folder, int slot)
{
    return std::none_of(slotSuffixes().begin(), slotSuffixes().end(),
                        [&](const QString &suffix) { return QFileInfo::exists(folder.filePath(slotName(slot, suffix))); });
}

// The copy names its images folder "slot-N_images\"; under a new number it
// must name the new folder.
bool moveCopyRenumbered(const QString &from, const QString &to, int oldSlot, int newSlot)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    QByteArray text = source.readAll();
    source.close();
    // Works on the raw bytes, so the rest of the text keeps its encoding. The trailing backslash
    // limits the match to folder references: moving slot 3 to 5 turns "slot-3_images\" into
    // "slot-5_images\".
    text.replace(slotName(oldSlot, QStringLiteral("_images\\")).toLatin1(),
                 slotName(newSlot, QStringLiteral("_images\\")).toLatin1());
    QSaveFile target(to);
    if (!target.open(QIODevice::WriteOnly) || target.write(text) != text.size() || !target.commit())
        return false;
    return QFile::remove(from);
}

} // namespace

QStringList Autosave::adoptCopies(const QString &from, const QString &to)
{
    QStringList problems;
    const QDir old(from);
    if (from.isEmpty() || !old.exists() || QDir(from) == QDir(to))
        return problems;
    QList<int> numbers;
    static const QRegularExpression slotPart(QStringLiteral("^slot-(\\d+)(\\.tpr|\\.path|_images)$"));
    for (const QString &name : old.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QRegularExpressionMatch match = slotPart.match(name);
        // toInt() gives 0 for a number too large for int, which drops that name along with slot 0.
        const int slot = match.hasMatch() ? match.captured(1).toInt() : 0;
        if (slot > 0 && !numbers.contains(slot))
            numbers.append(slot);
    }
    std::sort(numbers.begin(), numbers.end());
    if (!numbers.isEmpty() && !QDir().mkpath(to))
        return {QStringLiteral("The recovery copies in %1 could not be moved: %2 cannot be made").arg(from, to)};
    const QDir target(to);
    for (int slot : numbers) {
        // Held while this slot moves, so no editor can claim it meanwhile. The destructor unlocks
        // and deletes the lock file at the end of each pass, which lets the folder become empty
        // for the rmdir below.
        QLockFile lock(old.filePath(slotName(slot, QStringLiteral(".lock"))));
        lock.setStaleLockTime(0);
        if (!lock.tryLock(0))
            continue; // its editor still runs and writes there
        // Keeps the number when it is free in `to`, else takes the lowest free one: slot 3 becomes
        // 2 when 1 and 3 are taken.
        int newSlot = slotFree(target, slot) ? slot : 0;
        for (int free = 1; newSlot == 0 && free <= kMaxSlots; ++free)
            newSlot = slotFree(target, free) ? free : 0;
        if (newSlot == 0) {
            problems << QStringLiteral("The recovery copy %1 could not be moved: %2 has no free slot")
                            .arg(old.filePath(slotName(slot, QStringLiteral(".tpr"))), to);
            continue;
        }
        // The copy itself moves last: until then the old folder still holds
        // a whole copy, and a failure takes back what moved.
        QList<QPair<QString, QString>> moved;
        bool ok = true;
        for (const QString &suffix : {QStringLiteral("_images"), QStringLiteral(".path"), QStringLiteral(".tpr")}) {
            const QString source = old.filePath(slotName(slot, suffix));
            const QString destination = target.filePath(slotName(newSlot, suffix));
            if (!QFileInfo::exists(source))
                continue;
            // Only the .tpr text names the slot; the note and the images folder can be renamed as
            // they are.
            const bool renumbered = suffix == QLatin1String(".tpr") && newSlot != slot;
            if (renumbered ? moveCopyRenumbered(source, destination, slot, newSlot) : QDir().rename(source, destination)) {
                moved.append({source, destination});
            } else {
                ok = false;
                break;
            }
        }
        if (!ok) {
            // With .tpr last, `moved` holds at most the images and the note here, so plain renames
            // put them back and no renumbered text has to be reversed.
            for (const auto &[source, destination] : moved)
                QDir().rename(destination, source);
            problems << QStringLiteral("The recovery copy %1 could not be moved to %2")
                            .arg(old.filePath(slotName(slot, QStringLiteral(".tpr"))), to);
        }
    }
    // Empty folders go, so the move runs once; anything left stays.
    if (QDir().rmdir(from))
        QDir().rmdir(QFileInfo(from).absolutePath());
    return problems;
}

Autosave::Autosave(QString folder)
    : m_folder(std::move(folder))
{
}

Autosave::~Autosave()
{
    release();
}

QString Autosave::slotFile(int slot, const QString &suffix) const
{
    return m_folder + QStringLiteral("/slot-%1").arg(slot) + suffix;
}

bool Autosave::tryClaim(int slot)
{
    auto lock = std::make_unique<QLockFile>(slotFile(slot, QStringLiteral(".lock")));
    // A lock is stale only when its editor is gone, never by age: an editor
    // may run for days.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0))
        return false;
    m_lock = std::move(lock);
    m_slot = slot;
    return true;
}

void Autosave::release()
{
    if (m_lock)
        m_lock->unlock();
    m_lock.reset();
    m_slot = 0;
    m_leftover = false;
}

bool Autosave::claimSlot(bool skipLeftovers)
{
    release();
    if (!QDir().mkpath(m_folder))
        return false;
    QList<int> withCopies;
    static const QRegularExpression copyName(QStringLiteral("^slot-(\\d+)\\.tpr$"));
    for (const QString &name : QDir(m_folder).entryList({QStringLiteral("slot-*.tpr")}, QDir::Files)) {
        const QRegularExpressionMatch match = copyName.match(name);
        if (match.hasMatch())
            withCopies.append(match.captured(1).toInt());
    }
    std::sort(withCopies.begin(), withCopies.end());
    if (!skipLeftovers) {
        for (int slot : withCopies) {
            if (slot > 0 && slot <= kMaxSlots && tryClaim(slot)) {
                m_leftover = true;
                return true;
            }
        }
    }
    for (int slot = 1; slot <= kMaxSlots; ++slot) {
        // Passed over even when its lock is free, since a new copy under this number would
        // overwrite the one left there.
        if (withCopies.contains(slot))
            continue;
        if (tryClaim(slot)) {
            // Images of a copy that was removed while its page still showed them.
            QDir(slotFile(slot, QStringLiteral("_images"))).removeRecursively();
            return true;
        }
    }
    return false;
}

// Relies on the copy's .tpr still being in the folder: that is what makes claimSlot pass over the
// slot it has just released. Without a leftover the current slot is kept.
bool Autosave::setLeftoverAside()
{
    if (!m_leftover)
        return hasSlot();
    return claimSlot(true);
}

QString Autosave::copyPath() const
{
    return m_slot > 0 ? slotFile(m_slot, QStringLiteral(".tpr")) : QString();
}

bool Autosave::hasCopy() const
{
    return m_slot > 0 && QFile::exists(copyPath());
}

// Empty also when no slot is held or the note cannot be read, so an empty result alone does not
// prove a new project.
QString Autosave::originalPath() const
{
    if (m_slot <= 0)
        return QString();
    QFile note(slotFile(m_slot, QStringLiteral(".path")));
    if (!note.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(note.readAll());
}

bool Autosave::writeOriginalPath(const QString &projectPath)
{
    if (m_slot <= 0)
        return false;
    QSaveFile note(slotFile(m_slot, QStringLiteral(".path")));
    if (!note.open(QIODevice::WriteOnly))
        return false;
    const QByteArray text = projectPath.toUtf8();
    if (note.write(text) != text.size()) {
        note.cancelWriting();
        return false;
    }
    return note.commit();
}

// The slot and its lock stay held, so the next copy goes to the same path. Images kept here are
// deleted when claimSlot later takes this number without a copy.
void Autosave::removeCopy(bool withImages)
{
    if (m_slot <= 0)
        return;
    QFile::remove(copyPath());
    QFile::remove(slotFile(m_slot, QStringLiteral(".path")));
    if (withImages)
        QDir(slotFile(m_slot, QStringLiteral("_images"))).removeRecursively();
    m_leftover = false;
}

} // namespace lmf::editor
