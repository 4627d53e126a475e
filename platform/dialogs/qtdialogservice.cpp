/*
 * Answers the editor's questions with modal Qt dialogs. Most dialogs are built on the stack for
 * one call, run with exec and have their result translated into the service's own types, with
 * cancelling mapped to an empty or Cancel value. The overwrite prompt is the exception: it is
 * created once and reused, because its last answer has to outlive each question. m_mainValFallback
 * holds a copy of that answer in case the prompt is destroyed along with its parent window.
 */
#include "qtdialogservice.h"

#include "filedialogfilter.h"
#include "folderbrowserdialog.h"
#include "overwritedialog.h"

#include <QColorDialog>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

namespace lmf::dialogs {

// The parent is held in a QPointer, so once that window is destroyed it reads as null and later
// dialogs open without a parent.
QtDialogService::QtDialogService(QWidget *parent)
    : m_parent(parent)
{
}

// A prompt with a parent is deleted by that parent. If this has already happened, the QPointer is
// null and nothing is deleted twice.
QtDialogService::~QtDialogService()
{
    // Without a parent window nobody else owns the prompt.
    if (m_overwrite && !m_overwrite->parent())
        delete m_overwrite.data();
}

QString QtDialogService::titleOrDefault(const QString &title) const
{
    return title.isEmpty() ? QCoreApplication::applicationName() : title;
}

void QtDialogService::showMessage(const QString &text, const QString &title)
{
    QMessageBox box(QMessageBox::NoIcon, titleOrDefault(title), text, QMessageBox::Ok, m_parent);
    // Message texts can contain file names or other text with angle brackets; plain text shows
    // them literally.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

Button QtDialogService::askYesNoCancel(const QString &text, const QString &title)
{
    QMessageBox box(QMessageBox::Question, titleOrDefault(title), text,
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, m_parent);
    box.setTextFormat(Qt::PlainText);
    // Makes Escape and the close button count as Cancel, the answer the interface promises.
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Yes:
        return Button::Yes;
    case QMessageBox::No:
        return Button::No;
    default:
        return Button::Cancel;
    }
}

Button QtDialogService::askOkCancel(const QString &text, const QString &title)
{
    QMessageBox box(QMessageBox::Question, titleOrDefault(title), text,
                    QMessageBox::Ok | QMessageBox::Cancel, m_parent);
    box.setTextFormat(Qt::PlainText);
    box.setEscapeButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Ok ? Button::Ok : Button::Cancel;
}

// Serves both openFile and saveFile. The filter is converted first, since QFileDialog understands
// only the Qt form, and an empty result means the user cancelled.
QString QtDialogService::runFileDialog(const FileDialogOptions &options, bool save)
{
    QFileDialog dialog(m_parent, options.title, options.startFolder, toQtFilter(options.filter));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // The caller asks about an existing file itself: one question, not two.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    const QString chosen = dialog.selectedFiles().constFirst();
    // An existing file is opened as named, extension or not.
    if (!save && QFileInfo(chosen).isFile())
        return chosen;
    // A typed "map" with default "*.tpr" returns "map.tpr". When saving, this can differ from the
    // name picked in the dialog, so a check for an existing file has to use the returned path.
    return applyDefaultExtension(chosen, options.defaultExtension);
}

QString QtDialogService::openFile(const FileDialogOptions &options)
{
    return runFileDialog(options, false);
}

QString QtDialogService::saveFile(const FileDialogOptions &options)
{
    return runFileDialog(options, true);
}

std::optional<QColor> QtDialogService::chooseColour(const QColor &initial)
{
    // An invalid colour would give the dialog no useful start, so it begins at white.
    QColorDialog dialog(initial.isValid() ? initial : QColor(Qt::white), m_parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.selectedColor();
}

OverwriteDialog *QtDialogService::overwriteDialog()
{
    // Null before the first use and again after the parent has deleted the prompt.
    if (!m_overwrite)
        m_overwrite = new OverwriteDialog(m_parent);
    return m_overwrite;
}

int QtDialogService::askOverwrite(const QString &path)
{
    OverwriteDialog *dialog = overwriteDialog();
    const int answer = dialog->ask(path);
    // The prompt runs its own event loop, during which the parent window and the prompt with it
    // can be destroyed. The pointer is therefore tested again before it is read, and the fallback
    // otherwise keeps its earlier value.
    if (m_overwrite)
        m_mainValFallback = m_overwrite->mainVal();
    return answer;
}

int QtDialogService::mainVal() const
{
    // The living prompt is the authority; the copy made by the last askOverwrite serves only once
    // the prompt is gone.
    return m_overwrite ? m_overwrite->mainVal() : m_mainValFallback;
}

MessageAnswer QtDialogService::messageBox(const QString &text, const QString &title, MessageButtons buttons,
                                           MessageIcon icon)
{
    // Ok is the starting value, so the Ok case below has nothing to set.
    QMessageBox::StandardButtons set = QMessageBox::Ok;
    switch (buttons) {
    case MessageButtons::Ok:
        break;
    case MessageButtons::OkCancel:
        set = QMessageBox::Ok | QMessageBox::Cancel;
        break;
    case MessageButtons::AbortRetryIgnore:
        set = QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
        break;
    case MessageButtons::YesNoCancel:
        set = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        break;
    case MessageButtons::YesNo:
        set = QMessageBox::Yes | QMessageBox::No;
        break;
    case MessageButtons::RetryCancel:
        set = QMessageBox::Retry | QMessageBox::Cancel;
        break;
    }
    QMessageBox::Icon qtIcon = QMessageBox::NoIcon;
    switch (icon) {
    case MessageIcon::None:
        break;
    case MessageIcon::Error:
        qtIcon = QMessageBox::Critical;
        break;
    case MessageIcon::Question:
        qtIcon = QMessageBox::Question;
        break;
    case MessageIcon::Warning:
        qtIcon = QMessageBox::Warning;
        break;
    case MessageIcon::Information:
        qtIcon = QMessageBox::Information;
        break;
    }
    QMessageBox box(qtIcon, titleOrDefault(title), text, set, m_parent);
    box.setTextFormat(Qt::PlainText);
    if (buttons == MessageButtons::AbortRetryIgnore) {
        // Qt lays the standard buttons out by role, which puts Retry first
        // and makes it the default; this box reads Abort, Retry, Ignore with
        // Abort as default, so the three share one role and keep their order.
        box.setStandardButtons(QMessageBox::NoButton);
        QPushButton *abort = box.addButton(QMessageBox::tr("Abort"), QMessageBox::ActionRole);
        QPushButton *retry = box.addButton(QMessageBox::tr("Retry"), QMessageBox::ActionRole);
        QPushButton *ignore = box.addButton(QMessageBox::tr("Ignore"), QMessageBox::ActionRole);
        box.setDefaultButton(abort);
        box.exec();
        // For buttons added by text, the return value of exec does not identify a standard button,
        // so the clicked button is compared by pointer.
        const QAbstractButton *clicked = box.clickedButton();
        if (clicked == abort)
            return MessageAnswer::Abort;
        if (clicked == retry)
            return MessageAnswer::Retry;
        if (clicked == ignore)
            return MessageAnswer::Ignore;
        return MessageAnswer::Close;
    }
    // With standard buttons exec returns the one pressed. In sets that include Cancel, Qt uses it
    // as the escape button, so closing the box arrives here as Cancel.
    switch (box.exec()) {
    case QMessageBox::Ok:
        return MessageAnswer::Ok;
    case QMessageBox::Cancel:
        return MessageAnswer::Cancel;
    case QMessageBox::Abort:
        return MessageAnswer::Abort;
    case QMessageBox::Retry:
        return MessageAnswer::Retry;
    case QMessageBox::Ignore:
        return MessageAnswer::Ignore;
    case QMessageBox::Yes:
        return MessageAnswer::Yes;
    case QMessageBox::No:
        return MessageAnswer::No;
    default:
        // Closing a box without a Cancel button.
        return set == QMessageBox::Ok ? MessageAnswer::Ok : MessageAnswer::Close;
    }
}

QStringList QtDialogService::openFiles(const FileDialogOptions &options)
{
    // runFileDialog hands back a single path, so selecting several files takes a dialog of its
    // own, in ExistingFiles mode but with the same title, start folder and converted filter.
    QFileDialog dialog(m_parent, options.title, options.startFolder, toQtFilter(options.filter));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    QStringList paths;
    for (const QString &path : dialog.selectedFiles())
        paths.append(applyDefaultExtension(path, options.defaultExtension));
    return paths;
}

QString QtDialogService::browseForFolder(const FolderDialogOptions &options)
{
    FolderBrowserDialog dialog(m_parent);
    dialog.setTitle(options.title);
    // Has to come before exec, so that the dialog opens with the folder selected and OK enabled. A
    // start folder that does not exist is ignored and OK stays disabled until the user selects
    // one.
    dialog.setStartFolder(options.startFolder);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    // Can be empty even after OK, if the folder vanished in the meantime; callers see that the
    // same way as a cancel.
    return dialog.selectedFolder();
}

bool QtDialogService::showMessageWithButton(const QString &text, const QString &title, const QString &caption)
{
    QMessageBox box(QMessageBox::NoIcon, titleOrDefault(title), text, QMessageBox::Ok, m_parent);
    box.setTextFormat(Qt::PlainText);
    QPushButton *extra = box.addButton(caption, QMessageBox::ActionRole);
    // Enter then chooses OK, so the extra button's action needs a deliberate press.
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
    // The extra button closes the box just as OK does; only the pointer comparison tells which of
    // them ended it.
    return box.clickedButton() == extra;
}

} // namespace lmf::dialogs
