/*
 * Keeps the log twice: as a plain string that text() returns, and as paragraphs in a read-only
 * view for the user. printout() and clear() change both together, so the two stay in step. F6 is
 * only reported through closeRequested(); nothing here closes the window.
 */
#include "consolewindow.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace lmf::editor {

ConsoleWindow::ConsoleWindow(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("console"));
    setWindowTitle(QStringLiteral("Info Console"));
    auto *layout = new QVBoxLayout(this);
    auto *clearButton = new QPushButton(QStringLiteral("Clear Console"), this);
    m_text = new QPlainTextEdit(this);
    m_text->setReadOnly(true);
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // With the focus in the text view, key presses reach the view before this window, so
    // keyPressEvent() alone could miss F6. The filter catches it there.
    m_text->installEventFilter(this);
    layout->addWidget(clearButton, 0, Qt::AlignLeft);
    layout->addWidget(m_text, 1);
    connect(clearButton, &QPushButton::clicked, this, &ConsoleWindow::clear);
    resize(440, 432); // 6600 by 6480 twips
}

void ConsoleWindow::printout(const QString &text)
{
    // The string gets "\r\n" after each text, an empty one included; the view needs none, as
    // appendPlainText() starts a new paragraph itself.
    m_content += text + QStringLiteral("\r\n");
    m_text->appendPlainText(text);
    m_text->moveCursor(QTextCursor::End);
}

QString ConsoleWindow::text() const
{
    return m_content;
}

void ConsoleWindow::clear()
{
    m_content.clear();
    m_text->clear();
}

void ConsoleWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F6 && event->modifiers() == Qt::NoModifier) {
        emit closeRequested();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool ConsoleWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_text && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_F6 && key->modifiers() == Qt::NoModifier) {
            emit closeRequested();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace lmf::editor
