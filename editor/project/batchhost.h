#pragma once

#include "dialogservice.h"
#include "projecthost.h"

#include <QStringList>

namespace lmf::browser {
class Document;
}

namespace lmf::editor {

// Answers for a run without a user: nobody is ever asked, the overwrite
// prompt's memory stands at `overwriteAnswer` from the start, questions are
// answered Yes/OK or Cancel as the run chooses, and every message is kept.
class BatchDialogs : public dialogs::DialogService
{
public:
    explicit BatchDialogs(int overwriteAnswer = dialogs::OverwriteYesToAll, bool agreeToQuestions = false)
        : m_overwriteAnswer(overwriteAnswer), m_agree(agreeToQuestions) {}

    void showMessage(const QString &text, const QString &) override { messages.append(text); }
    dialogs::Button askYesNoCancel(const QString &, const QString &) override
    {
        return m_agree ? dialogs::Button::Yes : dialogs::Button::Cancel;
    }
    dialogs::Button askOkCancel(const QString &, const QString &) override
    {
        return m_agree ? dialogs::Button::Ok : dialogs::Button::Cancel;
    }
    QString openFile(const dialogs::FileDialogOptions &) override { return QString(); }
    QString saveFile(const dialogs::FileDialogOptions &) override { return QString(); }
    std::optional<QColor> chooseColour(const QColor &) override { return std::nullopt; }
    int askOverwrite(const QString &) override { return m_overwriteAnswer; }
    int mainVal() const override { return m_overwriteAnswer; }

    QStringList messages;

private:
    int m_overwriteAnswer;
    bool m_agree;
};

// The project readers' and writer's host for a run without a window: the
// page size goes straight to the page, copy problems join the messages.
class BatchHost : public ProjectHost
{
public:
    BatchHost(browser::Document &document, BatchDialogs &dialogs) : m_document(document), m_dialogs(dialogs) {}

    void printout(const QString &text) override;
    void runPageSizeItem(int width) override;
    // The thumbnails frame's inner elements are neither saved nor exported.
    void applyThumbSpecials() override {}
    dialogs::DialogService &dialogs() override { return m_dialogs; }

private:
    browser::Document &m_document;
    BatchDialogs &m_dialogs;
};

} // namespace lmf::editor
