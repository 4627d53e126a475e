/*
 * Lets the user pick a template name and a target folder, with a drive box and a folder tree that
 * are kept in step. m_folder is the chosen folder: setFolder() and clicks in the tree change it,
 * and the drive box goes through setFolder(). While m_updating is set, moves of the tree's current
 * item are not taken as a choice. m_cancelled tells the caller how the dialog ended; exec() sets
 * it before each showing and only an accepted "OK" clears it.
 */
#include "exportdialog.h"

#include "dialogservice.h"
#include "exportrules.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStorageInfo>
#include <QTreeView>
#include <QVBoxLayout>

namespace lmf::editor {

namespace {

// The root of the volume that holds the folder, which is also the key of the drive list's items. A
// folder without a valid volume counts as being on the root path.
QString volumeRoot(const QString &folder)
{
    const QStorageInfo volume(folder);
    return volume.isValid() ? volume.rootPath() : QDir::rootPath();
}

} // namespace

ExportDialog::ExportDialog(dialogs::DialogService &dialogs, const QString &initialFolder, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::MSWindowsFixedSizeDialogHint),
      m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("exportDialog"));
    setWindowTitle(QStringLiteral("Export Template Files"));
    setModal(true);

    auto *layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    auto *nameLabel = new QLabel(QStringLiteral("Template Name"), this);
    m_templateNameField = new QLineEdit(QStringLiteral("NewTemplate"), this);
    m_templateNameField->setObjectName(QStringLiteral("templateNameField"));
    nameLabel->setBuddy(m_templateNameField);
    layout->addWidget(nameLabel);
    layout->addWidget(m_templateNameField);

    m_drive1 = new QComboBox(this);
    m_drive1->setObjectName(QStringLiteral("Drive1"));
    layout->addWidget(m_drive1);

    m_folders = new QFileSystemModel(this);
    m_folders->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    m_folders->setReadOnly(true);
    // When the chosen folder disappears from disk, the view moves its current
    // item elsewhere; that is not the user's choice, and the export must then
    // report the missing folder rather than write somewhere else. Connected
    // before the view's own selection model so it runs first.
    connect(m_folders, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this] { m_updating = true; });
    // From here on, moves of the current item count as the user's choice again.
    connect(m_folders, &QAbstractItemModel::rowsRemoved, this, [this] { m_updating = false; });
    m_dir1 = new QTreeView(this);
    m_dir1->setObjectName(QStringLiteral("Dir1"));
    m_dir1->setModel(m_folders);
    m_dir1->setHeaderHidden(true);
    // Column 0 holds the folder name; the model's other columns are hidden.
    for (int column = 1; column < m_folders->columnCount(); ++column)
        m_dir1->hideColumn(column);
    m_dir1->setFixedSize(320, 240);
    layout->addWidget(m_dir1);

    auto *buttons = new QHBoxLayout;
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);

    connect(m_ok, &QPushButton::clicked, this, &ExportDialog::handleOk);
    connect(m_cancel, &QPushButton::clicked, this, &ExportDialog::reject);
    // activated comes only from the user's choice, not from setCurrentIndex(), so showDriveOf()
    // can move the box without starting a change of folder.
    connect(m_drive1, &QComboBox::activated, this, &ExportDialog::handleDriveChosen);
    // The tree has this selection model only since setModel(), so the connection has to come after
    // it.
    connect(m_dir1->selectionModel(), &QItemSelectionModel::currentChanged, this, &ExportDialog::handleFolderChosen);

    fillDriveList();
    setFolder(initialFolder);
}

QString ExportDialog::templateName() const
{
    return m_templateNameField->text();
}

void ExportDialog::setFolder(const QString &folder)
{
    QString path = QDir::cleanPath(QDir::fromNativeSeparators(folder));
    // Climbs to the nearest existing folder: with only /a on disk, /a/b/c becomes /a/b and then
    // /a. The climb ends where a path is its own parent, as "/" is.
    while (!path.isEmpty() && !QFileInfo(path).isDir()) {
        const QString parent = QFileInfo(path).path();
        if (parent == path)
            break;
        path = parent;
    }
    if (path.isEmpty() || !QFileInfo(path).isDir())
        path = QDir::rootPath();
    m_folder = path;

    // Setting the current index below emits currentChanged; the flag keeps handleFolderChosen()
    // from treating that as a click.
    m_updating = true;
    showDriveOf(path);
    const QString root = volumeRoot(path);
    m_folders->setRootPath(root);
    m_dir1->setRootIndex(m_folders->index(root));
    const QModelIndex current = m_folders->index(path);
    m_dir1->setCurrentIndex(current);
    m_dir1->expand(current);
    m_dir1->scrollTo(current);
    m_updating = false;
}

int ExportDialog::exec()
{
    // Closing the dialog in any way but a successful "OK" counts as "Cancel".
    m_cancelled = true;
    // Volumes may have come or gone since the last showing. Refilling loses the selected entry, so
    // showDriveOf() selects it again.
    fillDriveList();
    showDriveOf(m_folder);
    return QDialog::exec();
}

void ExportDialog::reject()
{
    // The "Cancel" button, the Escape key and the close box all end here.
    m_cancelled = true;
    QDialog::reject();
}

void ExportDialog::handleOk()
{
    const QString text = m_templateNameField->text();
    const exportRules::OkDecision decision = exportRules::decideOk(m_dialogs, text, m_folder);
    switch (decision.action) {
    case exportRules::OkAction::Stay:
        // A corrected name replaces the typed text, so "Plan9" becomes "Plan" and waits for
        // another "OK". When no letters are left, the text stays as typed.
        if (!decision.name.isEmpty() && decision.name != text)
            m_templateNameField->setText(decision.name);
        break;
    case exportRules::OkAction::Cancel:
        reject();
        break;
    case exportRules::OkAction::Accept:
        // Set before accept(), so whoever is told of the acceptance already sees the right value.
        m_cancelled = false;
        accept();
        break;
    }
}

void ExportDialog::handleDriveChosen(int index)
{
    const QString root = m_drive1->itemData(index).toString();
    const QStorageInfo volume(root);
    // A volume that went away or cannot be listed keeps the current folder.
    if (root.isEmpty() || !volume.isValid() || !volume.isReady() || !QDir(root).isReadable()) {
        m_dialogs.showMessage(QStringLiteral("The drive ") + root + QStringLiteral(" is not ready."));
        // The box already shows the refused drive; this puts it back on the volume of the folder
        // that is kept.
        showDriveOf(m_folder);
        return;
    }
    // Choosing the volume already in use keeps the folder within it; another volume starts at its
    // root.
    if (volumeRoot(m_folder) != root)
        setFolder(root);
}

void ExportDialog::handleFolderChosen()
{
    if (m_updating)
        return;
    const QString path = m_folders->filePath(m_dir1->currentIndex());
    // An invalid index gives an empty path, which leaves the last folder in place.
    if (!path.isEmpty())
        m_folder = path;
}

void ExportDialog::fillDriveList()
{
    // The earlier value is put back instead of false, so filling the list would not end a guard
    // set by a caller.
    const bool updating = m_updating;
    m_updating = true;
    m_drive1->clear();
    for (const QStorageInfo &volume : QStorageInfo::mountedVolumes()) {
        if (!volume.isValid() || !volume.isReady())
            continue;
        const QString root = volume.rootPath();
        // A volume named Data at /mnt/data reads "/mnt/data [Data]"; without a name of its own it
        // shows only the root.
        const QString label = volume.name().isEmpty() || volume.name() == root
                                  ? root
                                  : root + QStringLiteral(" [") + volume.name() + QLatin1Char(']');
        // The root is stored as item data, since the label may carry the volume name too; lookups
        // and handleDriveChosen() use the data.
        m_drive1->addItem(label, root);
    }
    m_updating = updating;
}

void ExportDialog::showDriveOf(const QString &folder)
{
    const QString root = volumeRoot(folder);
    int index = m_drive1->findData(root);
    // A volume missing from the list, such as one mounted after it was filled, is added so the box
    // can show it.
    if (index < 0) {
        m_drive1->addItem(root, root);
        index = m_drive1->count() - 1;
    }
    m_drive1->setCurrentIndex(index);
}

} // namespace lmf::editor
