#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace lmf::dialogs {
class DriveList;
class FolderList;
}

namespace lmf::utilities {

// The save-project form: a title, a drive list, a folder list and the
// resulting location. Controls carry the names scripts' documentation uses
// (projectTitle, Drive1, Dir1, projectLocation, OKButton, CancelButton) and
// are placed from twips.
class LmfSaveDlg : public QDialog
{
    Q_OBJECT
public:
    explicit LmfSaveDlg(QWidget *parent = nullptr);

    // The one form of the process, made on first use and kept.
    static LmfSaveDlg &instance();

    // Caption (the mode), folder and title for one showing; the mode's
    // layout. False when folder is not an existing folder (nothing changed
    // but the caption).
    bool prepare(const QString &mode, const QString &folder, const QString &title);

    // Set by the buttons: OK clears it, Cancel sets it. Closing the window
    // any other way counts as Cancel (prepare sets it).
    bool cancelled() const { return m_cancelled; }

    QString folder() const;
    QString title() const;
    QString location() const;

    dialogs::DriveList *drive1() const { return m_drive1; }
    dialogs::FolderList *dir1() const { return m_dir1; }
    QLineEdit *projectTitle() const { return m_projectTitle; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }

    // Twips to pixels at this form's resolution.
    int twips(int value) const;
    // A control's geometry in twips (for tests of the layout).
    QRect twipsGeometry(const QWidget *control) const;

private:
    void place(QWidget *w, int left, int top, int width, int height);
    void applyMode(const QString &mode);
    void updateLocation();
    void handleDriveChosen(const QString &root);

    QLabel *m_lbl1 = nullptr;
    QLabel *m_lbl2 = nullptr;
    QLabel *m_lbl3 = nullptr;
    QLineEdit *m_projectTitle = nullptr;
    dialogs::DriveList *m_drive1 = nullptr;
    dialogs::FolderList *m_dir1 = nullptr;
    QPlainTextEdit *m_projectLocation = nullptr;
    QFrame *m_line1 = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
    bool m_cancelled = true;
};

} // namespace lmf::utilities
