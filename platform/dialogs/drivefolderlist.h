#pragma once

#include <QComboBox>
#include <QTreeView>

class QFileSystemModel;

namespace lmf::dialogs {

// A drive list: the mounted volumes, each item's data its root path.
class DriveList : public QComboBox
{
    Q_OBJECT
public:
    explicit DriveList(QWidget *parent = nullptr);

    // The root of the volume shown ("/" when none is).
    QString drive() const;
    // Shows the volume that holds `path` (adding it when the list lacks it).
    void showDriveOf(const QString &path);

signals:
    // The user picked another volume; root is its root path.
    void driveChosen(const QString &root);

private:
    void fill();
};

// A folder list: the folder tree with one current folder.
class FolderList : public QTreeView
{
    Q_OBJECT
public:
    explicit FolderList(QWidget *parent = nullptr);

    // The current folder, native separators, no trailing separator except
    // for a root.
    QString path() const { return m_path; }
    // Makes `path` current ("\" read as "/"); false, leaving the list as it
    // was, when it is not an existing folder.
    bool setPath(const QString &path);

signals:
    void pathChanged(const QString &path);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void handleCurrentChanged(const QModelIndex &current);
    void followPath();

    QFileSystemModel *m_model = nullptr;
    QString m_path;
    // Set by setPath until the user takes over: keeps the folder in view
    // while the model fills and sorts the tree in the background.
    bool m_following = false;
};

} // namespace lmf::dialogs
