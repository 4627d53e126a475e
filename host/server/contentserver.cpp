/*
 * Serves an archive's content and script results over HTTP on a loopback port. start() makes a
 * secret, binds a drawn port and sets up the I/O contexts, a pool for decoding and one for
 * scripts; accept() deals new sockets to the contexts in turn. A Connection reads one request,
 * answers it directly or through a pool that posts the answer back to the connection's context,
 * and then closes. Pending handlers hold a shared pointer to their Connection and so keep it
 * alive. stop() shuts the parts down in a fixed order, after which the server cannot be started
 * again.
 */
#include "contentserver.h"

#include "atomicfile.h"
#include "portdraw.h"
#include "requestparser.h"
#include "scriptthread.h"

#include <asio.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <future>
#include <thread>
#include <vector>

namespace lmf::server {

using asio::ip::tcp;

namespace {

// Joins the threads unless that takes longer than `limit`; they are then
// left to end on their own (with everything they may still touch).
bool joinWithin(std::vector<host::ScriptThread> &threads, std::chrono::milliseconds limit)
{
    // Shared with the helper thread, which may set the promise long after this function gave up
    // and returned. A future taken from a promise, unlike one from std::async, does not wait in
    // its destructor.
    auto joined = std::make_shared<std::promise<void>>();
    std::future<void> done = joined->get_future();
    // The threads must leave the caller's vector: a ScriptThread's destructor joins, so destroying
    // them there would wait without limit.
    auto waiting = std::make_shared<std::vector<host::ScriptThread>>(std::move(threads));
    threads.clear();
    std::thread([waiting, joined] {
        for (host::ScriptThread &thread : *waiting)
            thread.join();
        joined->set_value();
    }).detach();
    return done.wait_for(limit) == std::future_status::ready;
}

// After the response, the server stops sending; when request bytes it never
// read are waiting, it reads on until the client closes, at most this long,
// so that the close does not turn into a reset that could cut the response short.
constexpr std::chrono::milliseconds kLingerTime{2000};
constexpr std::size_t kReadChunk = 8192;
constexpr std::chrono::milliseconds kAcceptRetryDelay{50};

// Has to agree with the kind test in ContentResponder::answer(), or scripts would run on the
// decode pool without the large stack. The size test keeps std::equal within the six letters of
// the literal.
bool isScriptRequest(const Request &request)
{
    const std::string &kind = request.parts.kind;
    return kind.size() == 6 && std::equal(kind.begin(), kind.end(), "script", [](char a, char b) {
               return (a >= 'A' && a <= 'Z' ? char(a - 'A' + 'a') : a) == b;
           });
}

} // namespace

struct ContentServer::Impl
{
    Impl(const archive::ContentArchive &archive, ScriptCall scripts, Options opts)
        : options(std::move(opts)), cache(options.cacheBytes),
          responder(archive, cache, options.contentTypes, std::move(scripts))
    {
    }

    void accept();

    // Members are initialised in the order they are declared: cache and responder read options,
    // and responder keeps a reference to cache.
    Options options;
    std::atomic<std::size_t> connections{0};
    EntryCache cache;
    ContentResponder responder;
    std::uint16_t port = 0;
    // Points at the ContentServer's own secret; start() sets it before the first connection is
    // accepted.
    const ServerSecret *secret = nullptr;
    // Declared after everything connections use: pending handlers, and the
    // connections they hold, go when the contexts go. One context per I/O
    // thread, each connection on one of them: a connection's handlers never
    // run at once and the threads share no reactor lock.
    std::vector<std::unique_ptr<asio::io_context>> contexts;
    // Each guard keeps its context's run() from returning while no handler is pending.
    std::vector<asio::executor_work_guard<asio::io_context::executor_type>> work;
    std::unique_ptr<tcp::acceptor> acceptor;
    std::unique_ptr<asio::steady_timer> acceptRetry;
    std::size_t nextContext = 0;
    std::vector<std::thread> ioThreads;
    std::unique_ptr<asio::thread_pool> decodePool;
    // Script requests run on threads of their own with the stack the engines'
    // depth limits assume; the pool has none of its own.
    std::unique_ptr<asio::thread_pool> scriptPool;
    std::vector<host::ScriptThread> scriptThreads;
    bool running = false;
};

namespace {

// Serves one request. It must be owned by a shared_ptr before start(), which calls
// shared_from_this(), and it goes when the last handler holding it is gone. The server's
// connection count follows its lifetime.
class Connection : public std::enable_shared_from_this<Connection>
{
public:
    Connection(ContentServer::Impl &server, tcp::socket socket)
        : m_server(server), m_socket(std::move(socket)), m_timer(m_socket.get_executor()),
          m_parser(server.options.limits.maxHeaderBytes, server.options.limits.maxBodyBytes)
    {
        ++m_server.connections;
    }
    ~Connection() { --m_server.connections; }

    void start()
    {
        // One timeout covers reading the whole request, however many reads it takes; a slow client
        // does not renew it. It is cancelled once the request is complete, so it does not limit
        // the answering.
        m_timer.expires_after(m_server.options.limits.requestTimeout);
        m_timer.async_wait([self = shared_from_this()](const asio::error_code &ec) {
            if (!ec)
                self->close();
        });
        read();
    }

private:
    void read()
    {
        m_socket.async_read_some(asio::buffer(m_buffer),
                                 [self = shared_from_this()](const asio::error_code &ec, std::size_t n) {
                                     if (ec)
                                         return self->close();
                                     switch (self->m_parser.feed({self->m_buffer.data(), n})) {
                                     case RequestParser::State::NeedMore:
                                         return self->read();
                                     case RequestParser::State::Rejected:
                                         return self->close();
                                     case RequestParser::State::Complete:
                                         self->m_timer.cancel();
                                         return self->handle();
                                     }
                                 });
    }

    void handle()
    {
        const Request &request = m_parser.request();
        // Tested before any entry or script is looked up; a refused client gets no status, only
        // the close.
        if (!requestAllowed(request, m_server.port, *m_server.secret))
            return close();
        Response response;
        switch (m_server.responder.tryRespond(request, response)) {
        case ContentResponder::Outcome::Respond:
            return write(std::move(response));
        case ContentResponder::Outcome::Close:
            return close();
        case ContentResponder::Outcome::NeedsWorker:
            break;
        }
        const bool script = isScriptRequest(request);
        asio::thread_pool &pool = script ? *m_server.scriptPool : *m_server.decodePool;
        // No read is pending from here on, so the parser's request does not change while the
        // worker uses it. The worker builds a fresh Response; the one from tryRespond() is
        // dropped.
        asio::post(pool, [self = shared_from_this(), script] {
            std::optional<Response> answer = self->m_server.responder.respond(self->m_parser.request());
            // The answer goes back to the connection's own context, so the worker itself never
            // uses the socket or the timer.
            asio::post(self->m_socket.get_executor(), [self, answer = std::move(answer)]() mutable {
                if (answer)
                    self->write(std::move(*answer));
                else
                    self->close();
            });
            // Comes after the answer is posted, so this client does not wait for it.
            if (script && self->m_server.options.scriptWorkerIdle)
                self->m_server.options.scriptWorkerIdle();
        });
    }

    void write(Response response)
    {
        // The buffers below only point at the header and body, so the response must first be in
        // its member and stay there until the write completes.
        m_response = std::move(response);
        const auto body = m_response.body();
        const std::array<asio::const_buffer, 2> buffers{asio::buffer(m_response.head),
                                                        asio::buffer(body.data(), body.size())};
        asio::async_write(m_socket, buffers, [self = shared_from_this()](const asio::error_code &ec, std::size_t) {
            if (ec)
                return self->close();
            self->linger();
        });
    }

    void linger()
    {
        // Gives up the entry or text now instead of holding it through the linger time.
        m_response = {};
        asio::error_code ignored;
        m_socket.shutdown(tcp::socket::shutdown_send, ignored);
        // The usual case: the client sent nothing past its request.
        if (m_socket.available(ignored) == 0 && !ignored)
            return close();
        // Set once for the whole drain, so a client that keeps sending is still cut off after 2000
        // ms.
        m_timer.expires_after(kLingerTime);
        m_timer.async_wait([self = shared_from_this()](const asio::error_code &ec) {
            if (!ec)
                self->close();
        });
        drain();
    }

    // Discards what arrives. The client's close, or close() called by the timer, ends the loop as
    // an error in `ec`.
    void drain()
    {
        m_socket.async_read_some(asio::buffer(m_buffer),
                                 [self = shared_from_this()](const asio::error_code &ec, std::size_t) {
                                     if (ec)
                                         return self->close();
                                     self->drain();
                                 });
    }

    // Can run more than once: closing the socket ends a pending read with an error, and that
    // handler calls close() again. Cancelling the timer releases its handler, which would
    // otherwise keep the Connection alive until the expiry.
    void close()
    {
        asio::error_code ignored;
        m_timer.cancel();
        m_socket.close(ignored);
    }

    ContentServer::Impl &m_server;
    tcp::socket m_socket;
    asio::steady_timer m_timer;
    RequestParser m_parser;
    std::array<char, kReadChunk> m_buffer;
    Response m_response;
};

} // namespace

void ContentServer::Impl::accept()
{
    // Deals in turn: with three contexts the sockets go to 0, 1, 2, 0. The first call comes before
    // the I/O threads exist and later ones run on the thread of contexts[0], so nextContext needs
    // no lock.
    asio::io_context &context = *contexts[nextContext++ % contexts.size()];
    acceptor->async_accept(context, [this](const asio::error_code &ec, tcp::socket socket) {
        // The acceptor was closed by stop(); returning without another accept() ends the chain.
        if (ec == asio::error::operation_aborted || !acceptor->is_open())
            return;
        if (ec) {
            // Out of descriptors or memory: accepting again at once would spin.
            acceptRetry->expires_after(kAcceptRetryDelay);
            acceptRetry->async_wait([this](const asio::error_code &waited) {
                if (!waited)
                    accept();
            });
            return;
        }
        // Connections are made only here, one at a time, so the count cannot pass the limit
        // between this test and the constructor. Above it, the socket is closed without a
        // response.
        if (connections.load() >= options.limits.maxConnections) {
            asio::error_code ignored;
            socket.close(ignored);
        } else {
            std::make_shared<Connection>(*this, std::move(socket))->start();
        }
        accept();
    });
}

ContentServer::ContentServer(const archive::ContentArchive &archive, ScriptCall scripts)
    : ContentServer(archive, std::move(scripts), Options())
{
}

ContentServer::ContentServer(const archive::ContentArchive &archive, ScriptCall scripts, Options options)
    : m_impl(std::make_unique<Impl>(archive, std::move(scripts), std::move(options)))
{
}

ContentServer::~ContentServer()
{
    // A script thread left behind may still use the responder and cache inside Impl, so in that
    // case Impl is leaked rather than freed.
    stop();
    if (m_leftBehind)
        static_cast<void>(m_impl.release());
}

bool ContentServer::isRunning() const
{
    return m_impl->running;
}

// Can stay above zero after stop(), because handlers left in the stopped contexts hold their
// connections until the contexts are destroyed.
std::size_t ContentServer::openConnections() const
{
    return m_impl->connections.load();
}

EntryCache &ContentServer::cache()
{
    return m_impl->cache;
}

bool ContentServer::start()
{
    Impl &d = *m_impl;
    if (d.running)
        return true;
    // stop() joins the I/O threads but leaves them in the vector, so a non-empty one marks a
    // server that has run. A failed start returns before making any and may be tried again.
    if (d.ioThreads.size() > 0) {
        m_error = "the server cannot be started again once stopped";
        return false;
    }
    auto secret = ServerSecret::generate();
    if (!secret) {
        m_error = "no random bytes for the server's secret";
        return false;
    }
    m_secret = std::move(*secret);

    // What a failed start left behind.
    d.acceptRetry.reset();
    d.acceptor.reset();
    // Only now, since the timer and the acceptor belong to contexts[0].
    d.contexts.clear();
    const unsigned ioThreads = std::max(1u, d.options.ioThreads);
    for (unsigned i = 0; i < ioThreads; ++i)
        d.contexts.push_back(std::make_unique<asio::io_context>(1));
    d.acceptor = std::make_unique<tcp::acceptor>(*d.contexts[0]);
    d.acceptRetry = std::make_unique<asio::steady_timer>(*d.contexts[0]);
    asio::error_code ec;
    d.acceptor->open(tcp::v4(), ec);
    if (ec) {
        m_error = "cannot create the server socket: " + ec.message();
        return false;
    }
    d.acceptor->set_option(tcp::acceptor::reuse_address(true), ec);
    PortDraw draw;
    std::uint16_t port = 0;
    // An unacceptable draw uses up an attempt too, so the loop always ends. A failed bind leaves
    // the acceptor open for the next candidate, and port stays 0 until one succeeds.
    for (unsigned attempt = 0; attempt < d.options.maxPortAttempts; ++attempt) {
        const std::uint16_t candidate = draw.next();
        if (!PortDraw::acceptable(candidate))
            continue;
        d.acceptor->bind(tcp::endpoint(asio::ip::address_v4::loopback(), candidate), ec);
        if (!ec) {
            port = candidate;
            break;
        }
    }
    if (port == 0) {
        d.acceptor->close(ec);
        m_error = "no loopback port could be bound after " + std::to_string(d.options.maxPortAttempts) + " draws";
        return false;
    }
    d.acceptor->listen(asio::socket_base::max_listen_connections, ec);
    if (ec) {
        d.acceptor->close(ec);
        m_error = "cannot listen on port " + std::to_string(port) + ": " + ec.message();
        return false;
    }
    // Port and secret are set before the first accept and before the I/O threads start, because
    // requestAllowed() checks each request against them.
    m_port = port;
    d.port = port;
    d.secret = &m_secret;
    d.decodePool = std::make_unique<asio::thread_pool>(std::max(1u, d.options.decodeThreads));
    // The pool starts without threads; each ScriptThread below lends itself through attach() and
    // stays there until the pool is stopped.
    d.scriptPool = std::make_unique<asio::thread_pool>(0);
    for (unsigned i = 0; i < std::max(1u, d.options.scriptThreads); ++i)
        d.scriptThreads.emplace_back([pool = d.scriptPool.get()] { pool->attach(); });
    if (d.options.scriptWorkerIdle) {
        // The pool hands these to whichever worker is free; one left over
        // meets a worker already prepared and does nothing.
        for (unsigned i = 0; i < std::max(1u, d.options.scriptThreads); ++i)
            asio::post(*d.scriptPool, d.options.scriptWorkerIdle);
    }
    for (auto &context : d.contexts)
        d.work.push_back(asio::make_work_guard(*context));
    d.accept();
    for (auto &context : d.contexts)
        d.ioThreads.emplace_back([io = context.get()] { io->run(); });
    d.running = true;
    return true;
}

void ContentServer::stop()
{
    Impl &d = *m_impl;
    if (!d.running)
        return;
    // Handlers on contexts[0] use the acceptor and the retry timer, so both are ended on that
    // context's thread rather than on the caller's.
    asio::post(*d.contexts[0], [&d] {
        asio::error_code ignored;
        d.acceptor->close(ignored);
        d.acceptRetry->cancel();
    });
    // Running scripts are told to end and queued ones never start; a script
    // stuck where no interrupt reaches is left behind, with everything it
    // may still touch, rather than holding the program open.
    if (d.options.stopScripts)
        d.options.stopScripts();
    // Lets each worker leave attach() once its present job returns. Without it idle workers would
    // never end, and the join would use up all of stopWait.
    d.scriptPool->stop();
    const bool scriptsEnded = joinWithin(d.scriptThreads, d.options.stopWait);
    // Decoding always ends; its answers land in the stopped contexts.
    d.decodePool->join();
    d.work.clear();
    for (auto &context : d.contexts)
        context->stop();
    // A stopped context finishes the handler in progress and runs no more, so these joins do not
    // wait for slow clients.
    for (std::thread &t : d.ioThreads)
        t.join();
    d.running = false;
    m_leftBehind = !scriptsEnded;
}

// Needs a running server, since port and secret are settled by start(). `error` may be null, and
// then only the result tells of a failure.
bool ContentServer::writeServerInfo(const std::string &path, std::string *error) const
{
    if (!isRunning()) {
        if (error)
            *error = "the server is not running";
        return false;
    }
    // Two lines: the port in decimal, such as 50123, then the secret's header line.
    const std::string text = std::to_string(m_port) + "\n" + m_secret.headerLine() + "\n";
    // The file holds the secret: only its owner reads it, whatever was there before.
    lmf::base::AtomicWriteOptions options;
    options.links = lmf::base::LinkRule::ReplaceLink;
    options.inPlaceFallback = false;
    // Read and write for the owner, nothing for group and others.
    options.mode = 0600;
    if (const auto failure = lmf::base::writeFileAtomically(path, text, options)) {
        if (error)
            *error = failure->message();
        return false;
    }
    return true;
}

} // namespace lmf::server
