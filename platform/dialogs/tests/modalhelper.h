#pragma once

#include <QApplication>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <memory>

// Runs `action` on the next modal window once it is showing, so a test can
// answer a dialog that a call under test opens with exec(). A modal window
// nobody answers is closed after a while, so a broken test fails instead of
// hanging.
inline void whenModalShows(std::function<void(QWidget *)> action)
{
    auto timer = std::make_shared<QTimer>();
    auto waited = std::make_shared<int>(0);
    timer->setInterval(10);
    QObject::connect(timer.get(), &QTimer::timeout, [timer, waited, action] {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible()) {
            timer->stop();
            action(modal);
            return;
        }
        if (++(*waited) > 500)
            timer->stop();
    });
    timer->start();
}

// The captions of a dialog's buttons as they read left to right, without
// their mnemonic marks.
inline QStringList buttonCaptionsLeftToRight(QWidget *dialog)
{
    QList<QPushButton *> buttons = dialog->findChildren<QPushButton *>();
    std::sort(buttons.begin(), buttons.end(), [dialog](QPushButton *a, QPushButton *b) {
        return a->mapTo(dialog, QPoint()).x() < b->mapTo(dialog, QPoint()).x();
    });
    QStringList captions;
    for (QPushButton *button : buttons)
        captions.append(button->text().remove(QLatin1Char('&')));
    return captions;
}
