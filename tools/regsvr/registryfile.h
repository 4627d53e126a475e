#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace lmf::regsvr {

// The registry file as corvalin_regsvr changes it: a library's registration
// runs against a private copy, and only the values it set or removed are
// carried into the real file, line by line. Every other line (another
// program's values, comments, text in another encoding) stays byte for
// byte, and the file is replaced whole or not at all.
class RegistryFile
{
public:
    explicit RegistryFile(QString path) : m_path(std::move(path)) {}

    // Reads the file (a missing one is empty). Refuses, without opening it,
    // anything but a regular file: a link, a folder, a device, a FIFO; and a
    // file that is not a settings file. Empty on success, else the reason.
    QString load();

    // The bytes read by load().
    const QByteArray &original() const { return m_original; }

    // Writes `changed` (the file a registration left, with the original as
    // its start) into the real file: only the values that differ between the
    // original and `changed` are touched. Empty on success, else the reason;
    // the real file is then as it was.
    QString applyChangesFrom(const QString &changed);

    // Why `bytes` is not a settings file ("line N ..."), or nothing.
    static std::optional<QString> formatProblem(const QByteArray &bytes);

    // `original` with the keys `removed` dropped and the keys `changed`
    // (names as QSettings gives them) written as their lines in `after`, a
    // settings file: in place when the key has a line, else at the end of its
    // section, or in a new section at the end.
    static QByteArray merge(const QByteArray &original, const QByteArray &after, const QStringList &changed,
                            const QStringList &removed);

private:
    QString m_path;
    QByteArray m_original;
};

} // namespace lmf::regsvr
