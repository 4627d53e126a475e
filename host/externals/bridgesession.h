#pragma once

#include "dispatch.h"

#include <QJsonValue>
#include <QString>

#include <cstdint>
#include <functional>
#include <span>
#include <memory>
#include <unordered_map>
#include <vector>

namespace lmf::externals {

class Fiber;

// The host side of the page bridge, free of any page: it takes one request
// text from the page-side proxy and gives the reply text.
//
// Requests (JSON objects; "h" a handle, "n" a member name, "a" arguments):
//   {"op":"get","h":0,"n":"KZA"}          read: a value, or {"m":1} for a method
//   {"op":"call","h":0,"n":"MessageBox","a":["hi"]}
//   {"op":"put","h":3,"n":"counter","a":[5]}
//   {"op":"apply","h":4,"a":["x"]}       the object's default member (a script function)
//   {"op":"resume","k":1,"v":...} or {"op":"resume","k":1,"x":"message"}
//                                         a page function's result for a waiting member
// Any request may carry "rel":[handles] to release first.
//
// A request too long for one round trip comes in pieces: "\x02ID\x03TEXT"
// adds TEXT to request ID and is answered {"more":1}; "\x04ID\x03TEXT" adds
// the last piece and runs the whole request. Pieces of a few requests can be
// under way at once (frames of other processes); a whole request may hold
// kMaxRequestChars.
// Replies: {"v":value} (no "v": nothing), {"m":1}, {"e":"description","n":number},
// or {"cb":function,"a":[...],"k":continuation}: call that page function with
// those arguments and send its result back with "resume" and "k".
//
// Values: JSON numbers, strings, booleans and null as they are;
// {"$u":0} an empty value (undefined); {"$h":n} an object handle; {"$f":n} a
// page function (arguments only); {"$d":ms} a date; arrays as arrays.
//
// Handle 0 is the root object (the window's `external`) and is never
// released. Every other handle holds its object until the page releases it
// or the page goes (reset()). Bad requests (forged or released handles,
// wrong argument counts or types, broken text) get an error reply.
class BridgeSession
{
public:
    static constexpr std::size_t kMaxHandles = 100000;
    static constexpr int kMaxCallbackDepth = 64;
    // The host's 1 MB for one call, with room for the request's escapes.
    static constexpr qsizetype kMaxRequestChars = 4 * 1024 * 1024;
    static constexpr std::size_t kMaxRequestsInPieces = 4;

    explicit BridgeSession(automation::DispatchPtr root);
    ~BridgeSession();
    BridgeSession(const BridgeSession &) = delete;
    BridgeSession &operator=(const BridgeSession &) = delete;

    QString handle(const QString &request);
    // A request whose sender waits for no reply (see PageBridge): run as
    // handle() would, except that it may call back no page function.
    void post(const QString &request);

    // The page is gone: every handle but the root is released and members
    // still waiting on a page function get an error from it.
    void reset();

    std::size_t handleCount() const { return m_objects.size(); }
    int waitingMembers() const { return int(m_waiting.size()); }

    // Value encoding, shared with tests.
    QJsonValue encode(const automation::Variant &value);
    automation::Result<automation::Variant> decode(const QJsonValue &value);

    // For page functions: asks the page to call function `id` (handed over
    // while the page had `generation`) and waits for its answer.
    automation::Result<automation::Variant> callPage(int64_t id, uint64_t generation,
                                                     std::span<const automation::Variant> args);

private:
    struct Waiting;
    QString handleWhole(const QString &request);
    QString runOp(const QJsonObject &request);
    QString runInFiber(std::function<QString()> work);
    QString continueFiber(const std::shared_ptr<Waiting> &waiting);
    automation::DispatchPtr object(int64_t handle) const;
    int64_t handleOf(const automation::DispatchPtr &object);

    automation::DispatchPtr m_root;
    std::unordered_map<int64_t, automation::DispatchPtr> m_objects;
    std::unordered_map<const automation::Dispatch *, int64_t> m_handles;
    int64_t m_nextHandle = 1;
    uint64_t m_generation = 0; // changes with every reset: old page functions go dead
    int64_t m_nextContinuation = 1;
    std::vector<std::shared_ptr<Waiting>> m_waiting; // innermost last
    std::shared_ptr<Waiting> m_running;             // the fiber whose body runs now
    std::shared_ptr<BridgeSession *> m_self;        // page functions reach the session through it
    bool m_posting = false;
    std::vector<std::pair<QString, QString>> m_pieces; // request id -> text so far, oldest first
};

} // namespace lmf::externals
