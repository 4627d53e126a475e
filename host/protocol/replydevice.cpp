#include "replydevice.h"

#include <algorithm>
#include <cstring>

namespace lmf::host {

ReplyDevice::ReplyDevice(std::shared_ptr<const ContentReply> reply, QObject *parent)
    : QIODevice(parent), m_reply(std::move(reply))
{
    // The bytes are in memory already: a read-ahead buffer would only copy
    // them once more.
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

qint64 ReplyDevice::readData(char *data, qint64 maxSize)
{
    const qint64 position = pos();
    const qint64 count = std::min(maxSize, m_reply->size() - position);
    if (count <= 0)
        return -1;
    std::memcpy(data, m_reply->data() + position, size_t(count));
    return count;
}

} // namespace lmf::host
