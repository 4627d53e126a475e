#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace lmf::dialogs {

class FolderList;

// A folder browser: a text above a tree of the file system's folders, a
// status line that shows the selected folder's path, and OK, enabled only
// while the selection is an existing folder. It opens at screen position
// (50, 50) with the start folder selected when that is a folder.
class FolderBrowserDialog : public QDialog
{
    Q_OBJECT
public:
    explicit FolderBrowserDialog(QWidget *parent = nullptr);

    void setTitle(const QString &title);
    void setStartFolder(const QString &folder);

    // The selected folder, or an empty text.
    QString selectedFolder() const;
    // Selects a folder in the tree (nothing when it is not one).
    void selectFolder(const QString &folder);

    FolderList *folderTree() const { return m_tree; }
    QLabel *statusLine() const { return m_status; }
    QPushButton *okButton() const { return m_ok; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void handleSelectionChanged(const QString &path);

    QLabel *m_title = nullptr;
    FolderList *m_tree = nullptr;
    QLabel *m_status = nullptr;
    QPushButton *m_ok = nullptr;
    QString m_selected;
};

} // namespace lmf::dialogs
