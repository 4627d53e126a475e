/*
 * Connects to a loopback port, sends raw bytes and records how the server ends the exchange. A
 * failed socket or connect does not throw but shows in connected(). read() returns what arrived
 * during that call together with the reason it stopped, and can be called again after silence to
 * go on with the same connection.
 */
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

// A plain loopback client: sends bytes and reads what the server answers,
// telling apart an answer, a close without one and silence.
class RawClient
{
public:
    explicit RawClient(std::uint16_t port)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_connected = m_fd >= 0 && ::connect(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    }
    ~RawClient()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    RawClient(const RawClient &) = delete;
    RawClient &operator=(const RawClient &) = delete;

    bool connected() const { return m_connected; }

    bool send(std::string_view bytes)
    {
        while (!bytes.empty()) {
            // MSG_NOSIGNAL turns a closed peer into an error return; otherwise SIGPIPE would end
            // the test process.
            const ssize_t n = ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            bytes.remove_prefix(std::size_t(n));
        }
        return true;
    }

    enum class End { Closed, Reset, Silent };
    struct Reply
    {
        std::string bytes;
        End end = End::Silent;
    };

    // Reads until the server closes, or until it has been silent for `quiet`.
    Reply read(std::chrono::milliseconds quiet = std::chrono::milliseconds(5000))
    {
        Reply reply;
        char buffer[65536];
        for (;;) {
            pollfd p{m_fd, POLLIN, 0};
            // The wait starts afresh after each chunk, so `quiet` bounds a pause and not the whole
            // read. A poll error ends as Silent too.
            const int ready = ::poll(&p, 1, int(quiet.count()));
            if (ready <= 0)
                return reply;
            const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
            if (n == 0) {
                reply.end = End::Closed;
                return reply;
            }
            if (n < 0) {
                // Typically a reset connection, but any recv error lands here.
                reply.end = End::Reset;
                return reply;
            }
            reply.bytes.append(buffer, std::size_t(n));
        }
    }

private:
    int m_fd = -1;
    bool m_connected = false;
};
