/*
 * Tests the queue alone, without a page, by opening SyncScope objects where a synchronous page
 * call would be. Delivery is posted to the event loop, so each test must process events before
 * texts can be seen.
 */
#include "statustextqueue.h"
#include "waits.h"

#include <QCoreApplication>
#include <QTest>
#include <gtest/gtest.h>

using lmf::browser::StatusTextQueue;

TEST(StatusTextQueue, DeliversInOrderOnlyOutsideSynchronousCalls)
{
    StatusTextQueue queue;
    QStringList seen;
    QObject::connect(&queue, &StatusTextQueue::statusTextChanged, [&](const QString &t) { seen.append(t); });
    {
        StatusTextQueue::SyncScope outer(&queue);
        queue.enqueue(QStringLiteral("a"));
        {
            StatusTextQueue::SyncScope inner(&queue);
            queue.enqueue(QStringLiteral("b"));
        }
        // The inner scope has closed but the outer one still counts, so processing events here
        // must deliver nothing.
        QCoreApplication::processEvents();
        EXPECT_TRUE(seen.isEmpty());
    }
    queue.enqueue(QStringLiteral(""));
    EXPECT_TRUE(seen.isEmpty()); // never delivered from inside enqueue
    QCoreApplication::processEvents();
    EXPECT_EQ(seen, (QStringList{"a", "b", ""}));
}

TEST(StatusTextQueue, TextsQueuedByTheHandlerFollowItsReturn)
{
    StatusTextQueue queue;
    QStringList seen;
    int depth = 0, deepest = 0;
    QObject::connect(&queue, &StatusTextQueue::statusTextChanged, [&](const QString &t) {
        deepest = std::max(deepest, ++depth);
        seen.append(t);
        if (t == QLatin1String("first")) {
            // Stands for a page call made by the handler. Events run while second is still queued
            // and the scope is open, so neither second nor the new text may arrive until the
            // handler returns.
            StatusTextQueue::SyncScope call(&queue);
            queue.enqueue(QStringLiteral("from handler"));
            QCoreApplication::processEvents();
        }
        --depth;
    });
    queue.enqueue(QStringLiteral("first"));
    queue.enqueue(QStringLiteral("second"));
    ASSERT_TRUE(lmf::test::waitFor([&] { return seen.size() >= 3; }));
    ASSERT_TRUE(lmf::test::settle()); // and nothing more
    EXPECT_EQ(seen, (QStringList{"first", "second", "from handler"}));
    EXPECT_EQ(deepest, 1);
}
