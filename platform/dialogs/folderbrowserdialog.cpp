/*
 * Lets the user pick one folder from a tree. Each path the tree reports goes through
 * handleSelectionChanged, which keeps m_selected, the status line and the OK button in step. The
 * caller sets the title and start folder, runs the dialog and then reads selectedFolder.
 */
#include "folderbrowserdialog.h"

#include "drivefolderlist.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace lmf::dialogs {

FolderBrowserDialog::FolderBrowserDialog(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(tr("Browse For Folder"));
    m_title = new QLabel(this);
    m_title->setWordWrap(true);
    m_title->setVisible(false);

    m_tree = new FolderList(this);
    m_status = new QLabel(this);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    // Nothing is selected yet, although the tree already has the root as its path.
    m_ok->setEnabled(false);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_tree, &FolderList::pathChanged, this, &FolderBrowserDialog::handleSelectionChanged);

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
    // A hidden label takes no room in the layout, so an empty title leaves no gap.
    m_title->setVisible(!title.isEmpty());
}

void FolderBrowserDialog::setStartFolder(const QString &folder)
{
    selectFolder(folder);
}

void FolderBrowserDialog::selectFolder(const QString &folder)
{
    if (folder.isEmpty() || !m_tree->setPath(folder))
        return;
    // setPath emits nothing when the folder is already the tree's path, as with the root in a new
    // dialog. The direct call makes sure m_selected and OK are set then too.
    handleSelectionChanged(m_tree->path());
}

QString FolderBrowserDialog::selectedFolder() const
{
    // Checked again because the folder can disappear after it was selected; the result is then
    // empty.
    return QFileInfo(m_selected).isDir() ? m_selected : QString();
}

void FolderBrowserDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    move(50, 50);
}

void FolderBrowserDialog::handleSelectionChanged(const QString &path)
{
    m_selected = path;
    m_status->setText(path);
    // Only a folder that is really there can be chosen.
    m_ok->setEnabled(!path.isEmpty() && QFileInfo(path).isDir());
}

} // namespace lmf::dialogs
