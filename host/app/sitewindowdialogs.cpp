/*
 * Gives each dialog an owner chosen at the moment of the call. Apart from the overwrite prompt, a
 * method builds a temporary QtDialogService around siteWindow(), forwards its arguments and
 * returns the answer, so no window pointer is held between calls and a closed window cannot be
 * left behind as owner.
 */
#include "sitewindowdialogs.h"

#include "qtdialogservice.h"

#include <QApplication>
#include <QWidget>

namespace lmf::host {

QWidget *siteWindow()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        // Popups and tooltips vanish by themselves and would make poor owners: with a menu and the
        // main window both visible, the main window is returned. Windows hidden in the tray are
        // passed over too.
        const Qt::WindowType type = widget->windowType();
        if (widget->isVisible() && type != Qt::Popup && type != Qt::ToolTip)
            return widget;
    }
    return QApplication::activeWindow();
}

void SiteWindowDialogs::showMessage(const QString &text, const QString &title)
{
    dialogs::QtDialogService(siteWindow()).showMessage(text, title);
}

dialogs::Button SiteWindowDialogs::askYesNoCancel(const QString &text, const QString &title)
{
    return dialogs::QtDialogService(siteWindow()).askYesNoCancel(text, title);
}

dialogs::Button SiteWindowDialogs::askOkCancel(const QString &text, const QString &title)
{
    return dialogs::QtDialogService(siteWindow()).askOkCancel(text, title);
}

QString SiteWindowDialogs::openFile(const dialogs::FileDialogOptions &options)
{
    return dialogs::QtDialogService(siteWindow()).openFile(options);
}

QString SiteWindowDialogs::saveFile(const dialogs::FileDialogOptions &options)
{
    return dialogs::QtDialogService(siteWindow()).saveFile(options);
}

std::optional<QColor> SiteWindowDialogs::chooseColour(const QColor &initial)
{
    return dialogs::QtDialogService(siteWindow()).chooseColour(initial);
}

int SiteWindowDialogs::askOverwrite(const QString &path)
{
    // This must be the member and not a temporary, because mainVal() reads the same object and a
    // new service for each call would forget the answer.
    return m_overwrite.askOverwrite(path);
}

dialogs::MessageAnswer SiteWindowDialogs::messageBox(const QString &text, const QString &title,
                                                     dialogs::MessageButtons buttons, dialogs::MessageIcon icon)
{
    return dialogs::QtDialogService(siteWindow()).messageBox(text, title, buttons, icon);
}

QStringList SiteWindowDialogs::openFiles(const dialogs::FileDialogOptions &options)
{
    return dialogs::QtDialogService(siteWindow()).openFiles(options);
}

QString SiteWindowDialogs::browseForFolder(const dialogs::FolderDialogOptions &options)
{
    return dialogs::QtDialogService(siteWindow()).browseForFolder(options);
}

} // namespace lmf::host
