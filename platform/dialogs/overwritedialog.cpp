/*
 * Asks what to do with an existing file and reports the answer in two ways: ask returns this
 * time's result, while m_mainVal remembers the last button pressed. Each button passes its number
 * to handleAnswer, which stores it and ends the modal loop with the same number. Answers start at
 * 1 because a dialog closed without a button returns 0.
 */
#include "overwritedialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace lmf::dialogs {

namespace {
// The prompt's size never changes: the buttons stay where the user expects them.
constexpr int kWidth = 480;
constexpr int kHeight = 130;
} // namespace

OverwriteDialog::OverwriteDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("overwriteDlg"));
    setWindowTitle(QStringLiteral("Overwite File"));
    setModal(true);

    auto *question = new QLabel(QStringLiteral("Do you want to overwrite this file?"), this);
    question->setObjectName(QStringLiteral("questionLabel"));

    m_fileNameLabel = new QLabel(QStringLiteral("Filename unknown!"), this);
    m_fileNameLabel->setObjectName(QStringLiteral("fileNameLabel"));
    m_fileNameLabel->setWordWrap(true);
    // Keeps a path that contains markup characters from being read as rich text.
    m_fileNameLabel->setTextFormat(Qt::PlainText);

    auto *buttons = new QHBoxLayout;
    const struct {
        const char *name;
        const char *caption;
        int answer;
    } kButtons[] = {
        {"yesButton", "Yes", 1},
        {"yesToAllButton", "Yes To All", 2},
        {"noButton", "No", 3},
        {"noToAllButton", "No To All", 4},
    };
    for (const auto &b : kButtons) {
        auto *button = new QPushButton(QString::fromLatin1(b.caption), this);
        button->setObjectName(QString::fromLatin1(b.name));
        // Push buttons in a QDialog start as auto-default, which lets Qt make one of them the
        // default for Enter; here none takes that role.
        button->setAutoDefault(false);
        // Copied for the lambda, because the button table is gone once the constructor returns.
        const int answer = b.answer;
        connect(button, &QPushButton::clicked, this, [this, answer] { handleAnswer(answer); });
        buttons->addWidget(button);
    }

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(question);
    layout->addWidget(m_fileNameLabel, 1);
    layout->addLayout(buttons);

    setFixedSize(kWidth, kHeight);
}

void OverwriteDialog::setFileName(const QString &path)
{
    m_fileNameLabel->setText(path);
    m_fileNameLabel->setToolTip(path);
}

QString OverwriteDialog::fileName() const
{
    return m_fileNameLabel->text();
}

int OverwriteDialog::ask(const QString &path)
{
    setFileName(path);
    // If "Yes To All" was pressed earlier and the prompt is now closed, this returns 0 while
    // mainVal stays 2.
    return exec();
}

void OverwriteDialog::handleAnswer(int answer)
{
    // Stored before done, so mainVal is already current when the caller of exec resumes.
    m_mainVal = answer;
    // done() hides the prompt and ends a running exec() with the answer.
    done(answer);
}

} // namespace lmf::dialogs
