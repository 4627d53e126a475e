#pragma once

#include <QWidget>

class QPlainTextEdit;

namespace lmf::editor {

// "Info Console": the editor's diagnostic log. Every status text of the page
// and some file messages are appended here.
class ConsoleWindow : public QWidget
{
    Q_OBJECT
public:
    explicit ConsoleWindow(QWidget *parent = nullptr);

    // Appends the text and "\r\n"; the caret follows to the end.
    void printout(const QString &text);
    QString text() const;
    void clear();

signals:
    // F6 closes the console; its text is lost with it.
    void closeRequested();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPlainTextEdit *m_text;
    QString m_content;
};

} // namespace lmf::editor
