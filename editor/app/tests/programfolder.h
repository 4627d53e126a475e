#pragma once

// A program folder for an editor under test: the images the editor page and
// the menus look for, button libraries and the default project.

#include <QDir>
#include <QFile>
#include <QImage>
#include <QStringList>
#include <QTemporaryDir>

inline void fillProgramFolder(const QString &folder, const QStringList &libraries = {QStringLiteral("black_glass")})
{
    QDir root(folder);
    root.mkpath(QStringLiteral("images/buttons"));
    root.mkpath(QStringLiteral("default"));
    for (const QString &library : libraries)
        root.mkpath(QStringLiteral("images/buttons/") + library);
    QImage icon(15, 15, QImage::Format_RGB32);
    icon.fill(Qt::gray);
    for (const char *name : {"grid.gif", "gridWhite.gif", "gridBlack.gif", "ico_move.gif", "ico_scaley.gif", "ico_scalex.gif"})
        icon.save(root.filePath(QStringLiteral("images/") + QLatin1String(name)), "PNG");
    QFile::copy(QStringLiteral(LMF_TEST_DATA_DIR "/../../../resources/default/default.tpr"),
                root.filePath(QStringLiteral("default/default.tpr")));
}

// The same in a temporary folder of its own.
class ProgramFolder
{
public:
    explicit ProgramFolder(const QStringList &libraries = {QStringLiteral("black_glass"), QStringLiteral("silver_line")})
    {
        fillProgramFolder(m_dir.path(), libraries);
    }
    QString path() const { return m_dir.path(); }
    static void fill(const QString &folder) { fillProgramFolder(folder); }

private:
    QTemporaryDir m_dir;
};
