#pragma once

#include "dialogservice.h"

#include <QPointer>

class QWidget;

namespace lmf::dialogs {

class OverwriteDialog;

// The dialog service of the running editor: real, modal Qt dialogs owned by
// the main window.
class QtDialogService : public DialogService
{
public:
    explicit QtDialogService(QWidget *parent);
    ~QtDialogService() override;

    void showMessage(const QString &text, const QString &title = QString()) override;
    Button askYesNoCancel(const QString &text, const QString &title = QString()) override;
    Button askOkCancel(const QString &text, const QString &title = QString()) override;
    QString openFile(const FileDialogOptions &options) override;
    QString saveFile(const FileDialogOptions &options) override;
    std::optional<QColor> chooseColour(const QColor &initial) override;
    int askOverwrite(const QString &path) override;
    int mainVal() const override;
    MessageAnswer messageBox(const QString &text, const QString &title, MessageButtons buttons,
                             MessageIcon icon) override;
    QStringList openFiles(const FileDialogOptions &options) override;
    QString browseForFolder(const FolderDialogOptions &options) override;
    bool showMessageWithButton(const QString &text, const QString &title, const QString &caption) override;

    // The overwrite prompt, created on first use and kept (with its answer)
    // until the parent window goes.
    OverwriteDialog *overwriteDialog();

private:
    QString titleOrDefault(const QString &title) const;
    QString runFileDialog(const FileDialogOptions &options, bool save);

    QPointer<QWidget> m_parent;
    QPointer<OverwriteDialog> m_overwrite;
    int m_mainValFallback = 0; // kept if the prompt is destroyed with its parent
};

} // namespace lmf::dialogs
