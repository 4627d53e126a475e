// Feedback on long or silent work: the progress and the end of an export,
// and help pages that open even where the desktop has no browser.
#include "editorcomforts.h"

#include "dialogservice.h"
#include "editorform.h"
#include "exportcommand.h"
#include "helpwindow.h"

#include <QDir>
#include <QDesktopServices>
#include <QProgressBar>
#include <QStatusBar>
#include <QUrl>

namespace lmf::editor {

void EditorComforts::buildLongWorkFeedback()
{
    m_openUrl = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    m_exportProgress = new QProgressBar(&m_form);
    m_exportProgress->setObjectName(QStringLiteral("exportProgress"));
    m_exportProgress->setMaximumWidth(200);
    m_exportProgress->hide();
    m_form.statusBar()->addPermanentWidget(m_exportProgress);
    m_form.exportCommand().setProgress([this](int done, int total) { showExportProgress(done, total); });
}

void EditorComforts::showExportProgress(int done, int total)
{
    m_exportProgress->setRange(0, total);
    m_exportProgress->setValue(done);
    m_exportProgress->show();
    m_form.statusBar()->showMessage(done < total ? QStringLiteral("Copying image %1 of %2").arg(done + 1).arg(total)
                                                 : QStringLiteral("Copied %1 images").arg(total));
    // The copies run on this thread: paint now rather than when they end,
    // without letting other events in between.
    m_form.statusBar()->repaint();
}

void EditorComforts::reportExport()
{
    m_exportProgress->hide();
    m_form.statusBar()->clearMessage();
    const ExportCommand::Outcome &outcome = m_form.exportCommand().lastExport();
    // Failures have had their own messages.
    if (!outcome.succeeded)
        return;
    const QString folder = QDir::toNativeSeparators(outcome.packageFolder);
    const QString count = outcome.writtenFiles == 1 ? QStringLiteral("1 file was written.")
                                                    : QStringLiteral("%1 files were written.").arg(outcome.writtenFiles);
    const bool open = m_form.dialogs().showMessageWithButton(
        QStringLiteral("The template was exported to the folder\r\n%1\r\n\r\n%2").arg(folder, count),
        QStringLiteral("Export Template"), QStringLiteral("Open Folder"));
    if (open && !m_openUrl(QUrl::fromLocalFile(outcome.packageFolder)))
        m_form.dialogs().showMessage(QStringLiteral("No program could open the folder\r\n") + folder);
}

void EditorComforts::showHelp()
{
    const QUrl url = QUrl::fromLocalFile(m_form.programFolder() + QStringLiteral("/help/index.html"));
    if (m_openUrl(url))
        return;
    if (!m_helpWindow)
        m_helpWindow = new HelpWindow(&m_form);
    m_helpWindow->showPage(url);
}

} // namespace lmf::editor
