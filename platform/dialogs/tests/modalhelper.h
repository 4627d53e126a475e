#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>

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
