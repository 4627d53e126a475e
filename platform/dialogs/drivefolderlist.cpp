/*
 * Shows the mounted volumes in a combo box and the file system's folders in a tree. The tree keeps
 * its current folder in m_path, and a change to it, by setPath or by the user, is announced once
 * through pathChanged. The file system model loads in the background, so after setPath the tree
 * keeps returning to m_path until a mouse press, key or wheel turn ends that.
 */
#include "drivefolderlist.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QStorageInfo>

namespace lmf::dialogs {

DriveList::DriveList(QWidget *parent) : QComboBox(parent)
{
    fill();
    // activated comes from the user's choice only, so showDriveOf can change the index without
    // emitting driveChosen.
    connect(this, &QComboBox::activated, this, [this](int index) { emit driveChosen(itemData(index).toString()); });
}

void DriveList::fill()
{
    clear();
    for (const QStorageInfo &volume : QStorageInfo::mountedVolumes()) {
        if (!volume.isValid() || !volume.isReady())
            continue;
        const QString root = volume.rootPath();
        const QString name = volume.displayName();
        // A volume at /media/usb named USB reads "/media/usb [USB]"; the item data stays the bare
        // root, which drive and showDriveOf rely on.
        addItem(name == root ? root : root + QStringLiteral(" [") + name + u']', root);
    }
}

QString DriveList::drive() const
{
    const QString root = currentData().toString();
    return root.isEmpty() ? QDir::rootPath() : root;
}

void DriveList::showDriveOf(const QString &path)
{
    const QStorageInfo volume(path);
    const QString root = volume.isValid() ? volume.rootPath() : QDir::rootPath();
    int index = findData(root);
    if (index < 0) {
        addItem(root, root);
        index = count() - 1;
    }
    setCurrentIndex(index);
}

FolderList::FolderList(QWidget *parent) : QTreeView(parent)
{
    m_model = new QFileSystemModel(this);
    m_model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    m_model->setRootPath(QDir::rootPath());
    setModel(m_model);
    for (int c = 1; c < m_model->columnCount(); ++c)
        hideColumn(c);
    header()->hide();
    setRootIndex(m_model->index(QDir::rootPath()));
    // setModel creates the selection model, so this connection has to come after it.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current, const QModelIndex &) { handleCurrentChanged(current); });
    // The model reads folders in the background and sorts them later: rows
    // above the current folder arrive after setPath scrolled, pushing it out
    // of view.
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &FolderList::followPath);
    connect(m_model, &QAbstractItemModel::layoutChanged, this, &FolderList::followPath);
    connect(m_model, &QFileSystemModel::directoryLoaded, this, &FolderList::followPath);
    m_path = QDir::rootPath();
}

bool FolderList::setPath(const QString &path)
{
    QString p = path;
    p.replace(u'\\', u'/');
    const QFileInfo info(p);
    if (p.isEmpty() || !info.isDir())
        return false;
    const QString clean = QDir::cleanPath(info.absoluteFilePath());
    const QModelIndex index = m_model->index(clean);
    m_following = true;
    if (index.isValid()) {
        scrollTo(index);
        expand(index);
        setCurrentIndex(index); // emits through handleCurrentChanged when it moves
    }
    // Moving the current index has already updated m_path and emitted the signal. This covers an
    // index that is invalid or was current before, so a new path is still announced exactly once.
    if (m_path != clean) {
        m_path = clean;
        emit pathChanged(m_path);
    }
    return true;
}

void FolderList::followPath()
{
    if (!m_following)
        return;
    const QModelIndex index = m_model->index(m_path);
    if (!index.isValid())
        return;
    // handleCurrentChanged finds the path equal to m_path here, so restoring the index emits
    // nothing.
    if (currentIndex() != index)
        setCurrentIndex(index);
    scrollTo(index);
}

void FolderList::mousePressEvent(QMouseEvent *event)
{
    m_following = false;
    QTreeView::mousePressEvent(event);
}

void FolderList::keyPressEvent(QKeyEvent *event)
{
    m_following = false;
    QTreeView::keyPressEvent(event);
}

void FolderList::wheelEvent(QWheelEvent *event)
{
    // Cleared before the base class scrolls; otherwise the next batch of loaded rows would pull
    // the view back to m_path.
    m_following = false;
    QTreeView::wheelEvent(event);
}

void FolderList::handleCurrentChanged(const QModelIndex &current)
{
    if (!current.isValid())
        return;
    const QString p = QDir::cleanPath(m_model->filePath(current));
    if (p.isEmpty() || p == m_path)
        return;
    m_path = p;
    emit pathChanged(m_path);
}

} // namespace lmf::dialogs
