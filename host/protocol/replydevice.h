#pragma once

#include "contentresolver.h"

#include <QIODevice>

#include <memory>

namespace lmf::host {

// A read-only device over a reply's bytes, so a decoded entry goes to the
// browser without another copy. The engine reads it on its own thread; the
// bytes never change once the device exists.
class ReplyDevice final : public QIODevice
{
    Q_OBJECT
public:
    explicit ReplyDevice(std::shared_ptr<const ContentReply> reply, QObject *parent = nullptr);

    // Random access: QIODevice's own bytesAvailable() (size - pos) is the
    // right count.
    bool isSequential() const override { return false; }
    qint64 size() const override { return m_reply->size(); }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    std::shared_ptr<const ContentReply> m_reply;
};

} // namespace lmf::host
