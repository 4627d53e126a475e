#include "folderbrowserdialog.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace lmf::dialogs {

FolderBrowserDialog::FolderBrowserDialog(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(tr("Browse For Folder"));
    m_title = new QLabel(this);
    m_title->setWordWrap(true);

    m_model = new QFileSystemModel(this);
    m_model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    m_model->setRootPath(QString());

    m_tree = new QTreeView(this);
    m_tree->setModel(m_model);
    m_tree->setHeaderHidden(true);
    for (int column = 1; column < m_model->columnCount(); ++column)
        m_tree->hideColumn(column);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);

    m_status = new QLabel(this);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    m_ok->setEnabled(false);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &FolderBrowserDialog::handleSelectionChanged);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_title);
    layout->addWidget(m_tree, 1);
    layout->addWidget(m_status);
    layout->addWidget(buttons);
    resize(360, 420);
}

void FolderBrowserDialog::setTitle(const QString &title)
{
    m_title->setText(title);
    m_title->setVisible(!title.isEmpty());
}

void FolderBrowserDialog::setStartFolder(const QString &folder)
{
    m_startFolder = folder;
    selectFolder(folder);
}

void FolderBrowserDialog::selectFolder(const QString &folder)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return;
    const QModelIndex index = m_model->index(QFileInfo(folder).absoluteFilePath());
    if (!index.isValid())
        return;
    m_tree->setCurrentIndex(index);
    m_tree->scrollTo(index);
}

QString FolderBrowserDialog::selectedFolder() const
{
    const QModelIndex index = m_tree->currentIndex();
    if (!index.isValid())
        return QString();
    const QString path = m_model->filePath(index);
    return QFileInfo(path).isDir() ? path : QString();
}

void FolderBrowserDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    move(50, 50);
}

void FolderBrowserDialog::handleSelectionChanged()
{
    const QModelIndex index = m_tree->currentIndex();
    const QString path = index.isValid() ? m_model->filePath(index) : QString();
    m_status->setText(path);
    // Only a folder that is really there can be chosen.
    m_ok->setEnabled(!path.isEmpty() && QFileInfo(path).isDir());
}

} // namespace lmf::dialogs
