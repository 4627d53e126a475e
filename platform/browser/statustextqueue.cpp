/*
 * Turns enqueue calls into statusTextChanged signals through a posted deliver call, with
 * m_scheduled, m_delivering and m_syncDepth deciding when that call may be posted or run.
 */
#include "statustextqueue.h"

#include <QMetaObject>

namespace lmf::browser {

void StatusTextQueue::enqueue(const QString &text)
{
    m_queue.append(text);
    scheduleDelivery();
}

void StatusTextQueue::scheduleDelivery()
{
    // A refusal strands no text: the pending deliver, the end of the running one or the closing
    // scope picks it up.
    if (m_scheduled || m_delivering || m_syncDepth > 0 || m_queue.isEmpty())
        return;
    m_scheduled = true;
    QMetaObject::invokeMethod(this, &StatusTextQueue::deliver, Qt::QueuedConnection);
}

void StatusTextQueue::deliver()
{
    m_scheduled = false;
    if (m_delivering || m_syncDepth > 0)
        return;
    m_delivering = true;
    while (!m_queue.isEmpty() && m_syncDepth == 0)
        emit statusTextChanged(m_queue.takeFirst());
    m_delivering = false;
    scheduleDelivery();
}

StatusTextQueue::SyncScope::SyncScope(StatusTextQueue *queue)
    : m_queue(queue)
{
    if (m_queue)
        ++m_queue->m_syncDepth;
}

StatusTextQueue::SyncScope::~SyncScope()
{
    if (m_queue && --m_queue->m_syncDepth == 0)
        m_queue->scheduleDelivery();
}

} // namespace lmf::browser
