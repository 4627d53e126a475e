#include "autosave.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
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
