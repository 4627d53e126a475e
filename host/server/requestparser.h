#pragma once

#include "request.h"
#include "serverlimits.h"

#include <string>
#include <string_view>

namespace lmf::server {

// Reads one request from bytes as they arrive, without sockets, so that it
// can be tested and fuzzed in memory. The rules are the server's own, not
// general HTTP: the method is recognised by its first letters ("head",
// "post", "get", ignoring case), the target is the next word, and a POST is
// complete once the body its "content-length:" announces has arrived (the
// body itself is counted, not kept). Whatever follows a complete request is
// ignored: a connection carries one request.
class RequestParser
{
public:
    enum class State { NeedMore, Complete, Rejected };

    explicit RequestParser(std::size_t maxHeaderBytes = ServerLimits::kMaxHeaderBytes,
                           std::size_t maxBodyBytes = ServerLimits::kMaxBodyBytes);

    // Takes the next bytes; once Complete or Rejected, further bytes change nothing.
    State feed(std::string_view bytes);

    State state() const { return m_state; }
    // Valid once Complete.
    const Request &request() const { return m_request; }
    // Why the request was refused (never shown to the client).
    const std::string &rejection() const { return m_rejection; }

private:
    State reject(std::string reason);
    State parseHeader(std::size_t headerLength);

    std::size_t m_maxHeaderBytes;
    std::size_t m_maxBodyBytes;
    State m_state = State::NeedMore;
    std::string m_buffer;         // the header block while it arrives
    std::size_t m_bodyNeeded = 0; // POST body bytes still to come
    bool m_inBody = false;
    Request m_request;
    std::string m_rejection;
};

} // namespace lmf::server
