#pragma once

#include <QDialog>

class QComboBox;
class QFileSystemModel;
class QLineEdit;
class QPushButton;
class QTreeView;

namespace lmf::dialogs {
class DialogService;
}

namespace lmf::editor {

// The export dialog (`exportDialog`, "Export Template Files"): the template
// name, a drive list of the mounted volumes and a folder list. "OK" checks
// the name and the package folder through exportRules::decideOk and hides the
// dialog when the export may go ahead. The dialog is created once and only
// hidden between exports, so it keeps the last folder and name.
class ExportDialog : public QDialog
{
    Q_OBJECT
public:
    ExportDialog(dialogs::DialogService &dialogs, const QString &initialFolder, QWidget *parent = nullptr);

    // How the dialog ended: true after "Cancel" or the close box, false after
    // a successful "OK".
    bool cancelled() const { return m_cancelled; }

    QString templateName() const;
    // The folder list's folder.
    QString folder() const { return m_folder; }
    // Shows `folder` in the folder list and its volume in the drive list; a
    // path that is not a folder shows its nearest existing parent.
    void setFolder(const QString &folder);

    QLineEdit *templateNameField() const { return m_templateNameField; }
    QComboBox *driveList() const { return m_drive1; }
    QTreeView *folderList() const { return m_dir1; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }

public slots:
    int exec() override;
    void reject() override;

private:
    void handleOk();
    void handleDriveChosen(int index);
    void handleFolderChosen();
    void fillDriveList();
    void showDriveOf(const QString &folder);

    dialogs::DialogService &m_dialogs;
    QLineEdit *m_templateNameField = nullptr;
    QComboBox *m_drive1 = nullptr;
    QTreeView *m_dir1 = nullptr;
    QFileSystemModel *m_folders = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
    QString m_folder;
    bool m_cancelled = true;
    bool m_updating = false;
};

} // namespace lmf::editor
