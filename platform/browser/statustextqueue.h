#pragma once

#include <QObject>
#include <QStringList>

namespace lmf::browser {

// Hands status texts to their handler in arrival order, one at a time, and
// never from inside a synchronous call into the page: texts that arrive while
// such a call waits (or while the handler runs) wait in the queue and follow
// once the outermost call has returned.
class StatusTextQueue : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    void enqueue(const QString &text);
    int pending() const { return int(m_queue.size()); }

    // Marks a synchronous call into the page; delivery waits while any is open.
    class SyncScope
    {
    public:
        explicit SyncScope(StatusTextQueue *queue);
        ~SyncScope();
        SyncScope(const SyncScope &) = delete;
        SyncScope &operator=(const SyncScope &) = delete;
    private:
        StatusTextQueue *m_queue;
    };

signals:
    void statusTextChanged(const QString &text);

private:
    void scheduleDelivery();
    void deliver();

    QStringList m_queue;
    int m_syncDepth = 0;
    bool m_delivering = false;
    bool m_scheduled = false;
};

} // namespace lmf::browser
