#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace lmf::dialogs {

// The overwrite prompt (`overwriteDlg`): asks whether an existing file may be
// replaced. Pressing a button stores its answer (1 "Yes", 2 "Yes To All",
// 3 "No", 4 "No To All") in `mainVal` and hides the prompt. The answer is kept
// for the life of the prompt, which lives as long as the editor runs.
class OverwriteDialog : public QDialog
{
    Q_OBJECT

public:
    explicit OverwriteDialog(QWidget *parent = nullptr);

    // Shows `path` under the question.
    void setFileName(const QString &path);
    QString fileName() const;

    // Sets the path, shows the prompt modally and returns this time's answer,
    // or 0 when it was closed without a button (then `mainVal` keeps its value).
    int ask(const QString &path);

    // The last button pressed; 0 before the first one. Never reset.
    int mainVal() const { return m_mainVal; }

private:
    void handleAnswer(int answer);

    QLabel *m_fileNameLabel = nullptr;
    int m_mainVal = 0;
};

} // namespace lmf::dialogs
