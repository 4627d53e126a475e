/*
 * Shows modal Qt dialogs for messages, folder and file choices and caller-supplied forms, and
 * turns what the user did into plain return values. A message box is built from an integer style
 * decoded by MessageBoxStyle; its buttons carry their numeric answers, so the result is read from
 * the clicked button and not from exec(). A cancelled folder choice gives nullopt and a cancelled
 * file choice an empty list.
 */
#include "qtutilitydialogs.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>

namespace lmf::dialogs {

namespace {

QString buttonText(int code)
{
    // Code 1 and codes not listed here read "OK".
    switch (code) {
    case 2: return QMessageBox::tr("Cancel");
    case 3: return QMessageBox::tr("Abort");
    case 4: return QMessageBox::tr("Retry");
    case 5: return QMessageBox::tr("Ignore");
    case 6: return QMessageBox::tr("&Yes");
    case 7: return QMessageBox::tr("&No");
    default: return QMessageBox::tr("OK");
    }
}

// The folder browser starts on the desktop, as the platform's own does; a
// session without a desktop folder starts at home.
QString browseStartFolder()
{
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    // The location may be empty or name a folder that does not exist; isDir() is false for both.
    return QFileInfo(desktop).isDir() ? desktop : QDir::homePath();
}

} // namespace

bool QtUtilityDialogs::available() const
{
    // Widgets need a QApplication. With a plain QCoreApplication, or no application object at all,
    // the cast gives null.
    return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
}

int QtUtilityDialogs::messageBox(const QString &text, const QString &title, int style)
{
    const MessageBoxStyle s = MessageBoxStyle::decode(style);
    QMessageBox box;
    box.setText(text);
    box.setWindowTitle(title);
    switch (s.icon) {
    case MessageBoxStyle::Critical: box.setIcon(QMessageBox::Critical); break;
    case MessageBoxStyle::Question: box.setIcon(QMessageBox::Question); break;
    case MessageBoxStyle::Exclamation: box.setIcon(QMessageBox::Warning); break;
    case MessageBoxStyle::Information: box.setIcon(QMessageBox::Information); break;
    case MessageBoxStyle::NoIcon: break;
    }
    // One role for all: Qt lays standard buttons out by role, which would
    // put Retry before Abort; the box reads in the style's order.
    for (int code : s.buttons) {
        QPushButton *b = box.addButton(buttonText(code), QMessageBox::ActionRole);
        // The code travels with its button. Style 258 (2 + 256) lists 3, 4 and 5 with 4 as
        // default, so Enter clicks Retry and 4 is read back.
        b->setProperty("answer", code);
        if (code == s.defaultButton)
            box.setDefaultButton(b);
        // Qt cannot find an escape button by itself among several buttons that share ActionRole,
        // so Escape and the close box work only if one is named here.
        if (code == s.closeAnswer)
            box.setEscapeButton(b);
    }
    box.exec();
    if (QAbstractButton *clicked = box.clickedButton())
        return clicked->property("answer").toInt();
    // Reached when the box ended without a click. A closeAnswer of 0 means there is none, and the
    // default button's code stands in.
    return s.closeAnswer ? s.closeAnswer : s.defaultButton;
}

std::optional<QString> QtUtilityDialogs::browseForFolder(const QString &caption)
{
    const QString folder = QFileDialog::getExistingDirectory(nullptr, caption, browseStartFolder());
    if (folder.isEmpty())
        return std::nullopt;
    return QDir::toNativeSeparators(folder);
}

QString QtUtilityDialogs::nameFilter(const QString &description, const QString &pattern)
{
    QString patterns = pattern;
    // Qt separates patterns with spaces: "Images" with "*.png;*.gif" gives "Images (*.png *.gif)".
    patterns.replace(u';', u' ');
    if (patterns.trimmed() == QLatin1String("*.*"))
        patterns = QStringLiteral("*");
    return description + QStringLiteral(" (") + patterns + u')';
}

QStringList QtUtilityDialogs::fileDialog(const FileDialogRequest &request)
{
    QFileDialog dialog(nullptr, request.title, request.initialDir);
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Saving must accept a name that does not exist yet, hence AnyFile; multiSelect has no effect
    // there.
    dialog.setFileMode(request.save ? QFileDialog::AnyFile
                                    : (request.multiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile));
    QStringList filters;
    for (const auto &[description, pattern] : request.filters)
        filters << nameFilter(description, pattern);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        // filterIndex counts from 1. With two filters, 2 selects filters[1], while 0 or 3 falls
        // outside the range and leaves Qt's own choice.
        const int index = request.filterIndex - 1;
        if (index >= 0 && index < filters.size())
            dialog.selectNameFilter(filters[index]);
    }
    if (!request.defaultExt.isEmpty())
        dialog.setDefaultSuffix(request.defaultExt);
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

int QtUtilityDialogs::execForm(QDialog &form)
{
    return form.exec();
}

} // namespace lmf::dialogs
