#pragma once

#include "qtdialogservice.h"

class QWidget;

namespace lmf::host {

// The window that owns dialogs shown for a script engine or a window-less
// `external`: the first visible top-level window of the process (all windows
// live on the user-interface thread), else the active window; nullptr when
// there is neither.
QWidget *siteWindow();

// The process's dialogs for objects without an owner window: each dialog is a
// real Qt dialog owned by siteWindow() at the moment it shows (the overwrite
// prompt, which remembers its answer, has no owner).
class SiteWindowDialogs final : public dialogs::DialogService
{
public:
    void showMessage(const QString &text, const QString &title = QString()) override;
    dialogs::Button askYesNoCancel(const QString &text, const QString &title = QString()) override;
    dialogs::Button askOkCancel(const QString &text, const QString &title = QString()) override;
    QString openFile(const dialogs::FileDialogOptions &options) override;
    QString saveFile(const dialogs::FileDialogOptions &options) override;
    std::optional<QColor> chooseColour(const QColor &initial) override;
    int askOverwrite(const QString &path) override;
    int mainVal() const override { return m_overwrite.mainVal(); }
    dialogs::MessageAnswer messageBox(const QString &text, const QString &title, dialogs::MessageButtons buttons,
                                      dialogs::MessageIcon icon) override;
    QStringList openFiles(const dialogs::FileDialogOptions &options) override;
    QString browseForFolder(const dialogs::FolderDialogOptions &options) override;

private:
    // The overwrite prompt keeps its answer for the life of the program.
    dialogs::QtDialogService m_overwrite{nullptr};
};

} // namespace lmf::host
