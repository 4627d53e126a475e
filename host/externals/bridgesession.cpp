/*
 * Answers JSON requests from a page by getting, setting or calling members of host objects, which
 * the page knows by number, with 0 for the root. A request passes from handle(), which joins
 * pieces, through handleWhole() to runOp(), where arguments are decoded and the result is encoded.
 * If an argument holds a page function, the member runs on its own fiber: calling the function
 * suspends it, the pending request is answered with a callback, and a later "resume" request
 * brings the answer and continues the fiber. Waiting members form a stack answered from the top,
 * and reset() ends them and drops the handles.
 */
#include "bridgesession.h"

#include "fiber.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace lmf::externals {

using namespace automation;

namespace {

const QString kOp = QStringLiteral("op");

Error bridgeError(const QString &text)
{
    return Error::vb(err::InvalidProcedureCall, text);
}

QString replyText(const QJsonObject &reply)
{
    return QString::fromUtf8(QJsonDocument(reply).toJson(QJsonDocument::Compact));
}

// An error without a description gets the standard text for its number, so "e" is filled from one
// source or the other.
QString errorReply(const Error &error)
{
    return replyText({{QStringLiteral("e"), error.description.isEmpty() ? Error::vbDescription(error.vbNumber())
                                                                         : error.description},
                      {QStringLiteral("n"), double(error.vbNumber())}});
}

// A whole number the page sent (a handle, a continuation, a function id, a
// date's milliseconds), or `fallback` for anything else: a number beyond
// the 64-bit range must not reach a conversion.
int64_t wholeNumber(const QJsonValue &value, int64_t fallback)
{
    // NaN as the default sends anything that is not a number into the same rejection. Within
    // 9.0e15, just under 2^53, a double still holds whole numbers exactly; a fraction is cut
    // toward zero, so 2.9 gives 2.
    const double d = value.toDouble(std::nan(""));
    if (!std::isfinite(d) || d < -9.0e15 || d > 9.0e15)
        return fallback;
    return int64_t(d);
}

// Looks through nested arrays, but in an object only for the key itself, since decode() accepts no
// other nesting. A missing argument list is neither array nor object and gives false.
bool holdsPageFunction(const QJsonValue &value)
{
    if (value.isArray()) {
        for (const QJsonValue &item : value.toArray()) {
            if (holdsPageFunction(item))
                return true;
        }
        return false;
    }
    return value.isObject() && value.toObject().contains(QStringLiteral("$f"));
}

// A page function handed to a member: calling it asks the page, through the
// session, while the member waits.
class PageFunction final : public Dispatch
{
public:
    PageFunction(std::weak_ptr<BridgeSession *> session, int64_t id, uint64_t generation)
        : m_session(std::move(session)), m_id(id), m_generation(generation)
    {
    }
    // A function has no named members; it answers to the default member alone.
    std::optional<DispId> idOfName(const QString &) override { return std::nullopt; }
    Result<Variant> invoke(DispId id, InvokeFlags, std::span<const Variant> args) override
    {
        if (id != DispIdValue)
            return Error::vb(err::NoSuchMember);
        // A member may keep this object longer than the session lives. The weak pointer covers a
        // freed holder, and the inner pointer, cleared by the session's destructor, covers a
        // holder that is still locked somewhere.
        auto session = m_session.lock();
        if (!session || !*session)
            return bridgeError(QStringLiteral("The page is gone"));
        return (*session)->callPage(m_id, m_generation, args);
    }
    InvokeFlags memberKinds(DispId id) const override { return id == DispIdValue ? InvokeFlags(Method) : 0; }
    QString typeName() const override { return QStringLiteral("Function"); }

private:
    std::weak_ptr<BridgeSession *> m_session;
    int64_t m_id;
    // The session's generation when the function was decoded; after a reset() it no longer matches
    // and callPage() refuses the call.
    uint64_t m_generation;
};

} // namespace

// One member call running on its own fiber. The fiber and the session pass data through it:
// callPage() leaves the function and arguments here before suspending, and handleWhole() leaves
// the answer here before resuming.
struct BridgeSession::Waiting
{
    // The number the page must send back with its answer; it stays the same if the member calls
    // the page several times.
    int64_t continuation = 0;
    std::unique_ptr<Fiber> fiber;
    QString reply;            // the member's reply once the fiber finishes
    int64_t function = 0;     // the page function asked for
    QJsonArray arguments;
    bool answered = false;
    // Set by reset(), so that a member woken without an answer returns an error instead of a stale
    // value.
    bool cancelled = false;
    Result<Variant> answer = Variant();
};

BridgeSession::BridgeSession(DispatchPtr root) : m_root(std::move(root)), m_self(std::make_shared<BridgeSession *>(this))
{
}

BridgeSession::~BridgeSession()
{
    // Runs while m_self still points here, because members finishing during the reset may call
    // page functions again and need to reach the session for their error.
    reset();
    *m_self = nullptr;
}

DispatchPtr BridgeSession::object(int64_t handle) const
{
    if (handle == 0)
        return m_root;
    const auto it = m_objects.find(handle);
    return it == m_objects.end() ? nullptr : it->second;
}

// Gives the same object the same number each time. The lookup comes before the limit, so an object
// the page already holds still gets its handle when the table is full; a new one then gets -1.
int64_t BridgeSession::handleOf(const DispatchPtr &object)
{
    if (object == m_root)
        return 0;
    if (const auto it = m_handles.find(object.get()); it != m_handles.end())
        return it->second;
    if (m_objects.size() >= kMaxHandles)
        return -1;
    // Numbers only go up, even across reset(), so a late request with a released handle finds
    // nothing instead of a different object.
    const int64_t handle = m_nextHandle++;
    m_objects.emplace(handle, object);
    // The raw pointer is a sound key because m_objects holds a reference, which keeps the address
    // from being reused. The two maps must therefore change together.
    m_handles.emplace(object.get(), handle);
    return handle;
}

QJsonValue BridgeSession::encode(const Variant &value)
{
    switch (value.type()) {
    case VarType::Empty:
    case VarType::Error:
        return QJsonObject{{QStringLiteral("$u"), 0}};
    case VarType::Null:
        return QJsonValue::Null;
    case VarType::Bool:
        return value.boolValue();
    case VarType::Int16:
    case VarType::Int32:
    case VarType::Byte:
    case VarType::UInt32:
        return double(value.integerValue());
    case VarType::Currency:
        // The integer counts ten-thousandths: 125000 becomes 12.5.
        return double(value.integerValue()) / 10000.0;
    case VarType::Single:
    case VarType::Double:
        return value.doubleValue();
    case VarType::Date:
        return QJsonObject{{QStringLiteral("$d"), double(value.toDateTime().toMSecsSinceEpoch())}};
    case VarType::String:
        return value.stringValue();
    case VarType::Object: {
        if (!value.objectValue())
            return QJsonValue::Null;
        const int64_t handle = handleOf(value.objectValue());
        if (handle < 0)
            return QJsonValue::Null; // too many objects held by the page
        return QJsonObject{{QStringLiteral("$h"), double(handle)}};
    }
    case VarType::Array: {
        QJsonArray items;
        for (const Variant &item : value.arrayValue().elements())
            items.append(encode(item));
        return items;
    }
    default:
        return QJsonObject{{QStringLiteral("$u"), 0}};
    }
}

// The reverse of encode(), with page functions added. The first item that fails ends an array, and
// its error becomes the result for the whole value.
Result<Variant> BridgeSession::decode(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return Variant(value.toBool());
    case QJsonValue::Double: {
        const double d = value.toDouble();
        // JSON has one number type, so whole values that fit in 32 bits become integers: 3.0 gives
        // the integer 3, while 2147483648 and 1.5 stay doubles. The range test must precede the
        // cast, which is undefined outside it.
        if (std::trunc(d) == d && d >= -2147483648.0 && d <= 2147483647.0)
            return Variant(int32_t(d));
        return Variant(d);
    }
    case QJsonValue::String:
        return Variant(value.toString());
    case QJsonValue::Null:
        return Variant::null();
    case QJsonValue::Array: {
        std::vector<Variant> items;
        for (const QJsonValue &item : value.toArray()) {
            auto decoded = decode(item);
            if (!decoded.ok())
                return decoded.error();
            items.push_back(std::move(decoded).value());
        }
        return Variant(VariantArray::fromList(std::move(items)));
    }
    case QJsonValue::Object: {
        const QJsonObject o = value.toObject();
        if (o.contains(QStringLiteral("$u")))
            return Variant::missing();
        if (o.contains(QStringLiteral("$h"))) {
            // The fallback is -1 and not 0, since 0 would turn a malformed handle into the root
            // object.
            DispatchPtr target = object(wholeNumber(o.value(QStringLiteral("$h")), -1));
            if (!target)
                return bridgeError(QStringLiteral("No such object"));
            return Variant(target);
        }
        if (o.contains(QStringLiteral("$f")))
            return Variant(DispatchPtr(std::make_shared<PageFunction>(m_self, wholeNumber(o.value(QStringLiteral("$f")), 0),
                                                                       m_generation)));
        if (o.contains(QStringLiteral("$d")))
            return Variant::fromDateTime(QDateTime::fromMSecsSinceEpoch(qint64(wholeNumber(o.value(QStringLiteral("$d")), 0))));
        return Error::vb(err::TypeMismatch);
    }
    default:
        return Error::vb(err::TypeMismatch);
    }
}

// A long request may come in pieces: a first character of 2 means more follow, 4 marks the last,
// and the id runs up to a character 3. With 2, "ab", 3, "xyz" the separator is at index 3, the id
// is "ab" and the piece "xyz". Anything else is taken as a whole request.
QString BridgeSession::handle(const QString &request)
{
    const QChar kind = request.isEmpty() ? QChar() : request.at(0);
    if (kind != QChar(2) && kind != QChar(4))
        return handleWhole(request);
    const qsizetype idEnd = request.indexOf(QChar(3));
    // This rejects a missing separator (-1) and an empty id (1), and holds ids to 63 characters.
    if (idEnd < 2 || idEnd > 64)
        return errorReply(bridgeError(QStringLiteral("Bad request")));
    const QString id = request.mid(1, idEnd - 1);
    const QStringView piece = QStringView(request).mid(idEnd + 1);
    auto it = std::find_if(m_pieces.begin(), m_pieces.end(), [&](const auto &p) { return p.first == id; });
    if (it == m_pieces.end()) {
        if (m_pieces.size() >= kMaxRequestsInPieces)
            m_pieces.erase(m_pieces.begin()); // a frame that went away mid-request
        m_pieces.emplace_back(id, QString());
        it = m_pieces.end() - 1;
    }
    // Checked before appending, so the collected text does not grow past the limit. The whole
    // request is dropped, not just this piece.
    if (it->second.size() + piece.size() > kMaxRequestChars) {
        m_pieces.erase(it);
        return errorReply(Error::vb(err::OutOfMemory, QStringLiteral("The call is larger than the host accepts")));
    }
    it->second.append(piece);
    if (kind == QChar(2))
        return QStringLiteral("{\"more\":1}");
    // Moved out and erased before the request runs, so the id is free again and no iterator into
    // m_pieces is held across a member call.
    const QString whole = std::move(it->second);
    m_pieces.erase(it);
    return handleWhole(whole);
}

QString BridgeSession::handleWhole(const QString &request)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(request.toUtf8(), &parseError);
    if (!document.isObject())
        return errorReply(bridgeError(QStringLiteral("Bad request")));
    const QJsonObject r = document.object();
    // Releases come before the operation, so they free room for handles it may hand out; a handle
    // released here can no longer be used by the same request. The root, 0, is not in the table,
    // and malformed entries fall back to 0 and are skipped too.
    for (const QJsonValue &released : r.value(QStringLiteral("rel")).toArray()) {
        const int64_t handle = wholeNumber(released, 0);
        if (handle == 0)
            continue;
        if (const auto it = m_objects.find(handle); it != m_objects.end()) {
            // The reverse entry goes first, because its key is read from the object that the next
            // line may destroy.
            m_handles.erase(it->second.get());
            m_objects.erase(it);
        }
    }
    const QString op = r.value(kOp).toString();
    if (op == QLatin1String("resume")) {
        // A posted request has its reply thrown away, and with it would go the resumed member's
        // result or its next callback.
        if (m_posting)
            return errorReply(bridgeError(QStringLiteral("Bad request")));
        const int64_t continuation = wholeNumber(r.value(QStringLiteral("k")), -1);
        // Page script runs one call at a time, so only the innermost waiting member can be answered.
        if (m_waiting.empty() || m_waiting.back()->continuation != continuation)
            return errorReply(bridgeError(QStringLiteral("No member waits for this answer")));
        // Holds its own reference, since continueFiber() takes the entry off the stack once the
        // member finishes.
        std::shared_ptr<Waiting> waiting = m_waiting.back();
        if (r.contains(QStringLiteral("x"))) {
            waiting->answer = Error{int32_t(hr::Fail), r.value(QStringLiteral("x")).toString(), {}, 0, 0};
        } else {
            // A page function that returned nothing gives an empty value. If decoding fails, the
            // error itself becomes the answer and reaches the member as the result of its call.
            waiting->answer = r.contains(QStringLiteral("v")) ? decode(r.value(QStringLiteral("v"))) : Result<Variant>(Variant());
        }
        waiting->answered = true;
        return continueFiber(waiting);
    }
    if (holdsPageFunction(r.value(QStringLiteral("a")))) {
        if (m_posting)
            return errorReply(bridgeError(QStringLiteral("A call without a reply cannot call the page back")));
        // The request is captured by copy: this function returns while the fiber may still be
        // suspended, and a reference would then dangle.
        return runInFiber([this, r] { return runOp(r); });
    }
    return runOp(r);
}

void BridgeSession::post(const QString &request)
{
    // The old value is restored rather than cleared, so a post made during another post leaves the
    // outer one marked.
    const bool outer = m_posting;
    m_posting = true;
    handle(request);
    m_posting = outer;
}

QString BridgeSession::runOp(const QJsonObject &r)
{
    const QString op = r.value(kOp).toString();
    DispatchPtr target = object(wholeNumber(r.value(QStringLiteral("h")), -1));
    if (!target)
        return errorReply(bridgeError(QStringLiteral("No such object")));
    std::vector<Variant> args;
    for (const QJsonValue &a : r.value(QStringLiteral("a")).toArray()) {
        auto decoded = decode(a);
        if (!decoded.ok())
            return errorReply(decoded.error());
        args.push_back(std::move(decoded).value());
    }

    // "apply" calls the object itself through its default member and needs no name; the other
    // operations look one up.
    DispId id = DispIdValue;
    if (op != QLatin1String("apply")) {
        const auto found = target->idOfName(r.value(QStringLiteral("n")).toString());
        if (!found)
            return errorReply(Error::vb(err::NoSuchMember));
        id = *found;
    }

    Result<Variant> result = Variant();
    if (op == QLatin1String("get")) {
        // Reading a method, or a property that needs arguments, would run it without them, so the
        // reply is just {"m":1} and nothing is invoked. A member that is both method and property
        // is read directly.
        const InvokeFlags kinds = target->memberKinds(id);
        const bool onlyMethod = !(kinds & PropertyGet);
        const bool parameterised = (kinds & PropertyGet) && !(kinds & Method)
                                   && target->requiredParams(id, PropertyGet) > 0;
        if (onlyMethod || parameterised)
            return replyText({{QStringLiteral("m"), 1}});
        result = target->invoke(id, PropertyGet, {});
    } else if (op == QLatin1String("call") || op == QLatin1String("apply")) {
        // Both flags are passed, so a property with parameters can be reached by a call with
        // arguments too.
        result = target->invoke(id, Method | PropertyGet, args);
    } else if (op == QLatin1String("put")) {
        result = target->invoke(id, PropertyPut, args);
        if (result.ok())
            result = Variant();
    } else {
        return errorReply(bridgeError(QStringLiteral("Bad request")));
    }
    if (!result.ok())
        return errorReply(result.error());
    return replyText({{QStringLiteral("v"), encode(result.value())}});
}

QString BridgeSession::runInFiber(std::function<QString()> work)
{
    // Counts the members now suspended, so nested callbacks cannot pile up fiber stacks without
    // end.
    if (int(m_waiting.size()) >= kMaxCallbackDepth)
        return errorReply(bridgeError(QStringLiteral("Too many calls wait for the page")));
    auto waiting = std::make_shared<Waiting>();
    waiting->continuation = m_nextContinuation++;
    // The work uses a raw pointer because the Waiting owns the fiber, which holds the work; a
    // shared pointer in there would be a cycle that is never freed.
    Waiting *raw = waiting.get();
    waiting->fiber = std::make_unique<Fiber>([raw, work = std::move(work)] { raw->reply = work(); });
    if (!waiting->fiber->isValid())
        return errorReply(Error::vb(err::OutOfMemory));
    return continueFiber(waiting);
}

// Runs the member until it finishes or calls the page. It returns the member's reply in the first
// case and a callback request in the second, so one page call may take several rounds.
QString BridgeSession::continueFiber(const std::shared_ptr<Waiting> &waiting)
{
    // Saved and put back because a running member can lead to another request that starts a fiber
    // of its own.
    std::shared_ptr<Waiting> outer = m_running;
    m_running = waiting;
    waiting->fiber->resume();
    m_running = outer;
    // Searched after the resume, since nested calls may have changed the stack in the meantime.
    const auto it = std::find(m_waiting.begin(), m_waiting.end(), waiting);
    if (waiting->fiber->isFinished()) {
        if (it != m_waiting.end())
            m_waiting.erase(it);
        return waiting->reply;
    }
    // Added at the first suspension; a member that suspends again keeps its place.
    if (it == m_waiting.end())
        m_waiting.push_back(waiting);
    return replyText({{QStringLiteral("cb"), double(waiting->function)},
                      {QStringLiteral("a"), waiting->arguments},
                      {QStringLiteral("k"), double(waiting->continuation)}});
}

// Runs on the member's fiber and, to the member, looks like an ordinary blocking call.
Result<Variant> BridgeSession::callPage(int64_t function, uint64_t generation, std::span<const Variant> args)
{
    if (generation != m_generation)
        return bridgeError(QStringLiteral("The page is gone"));
    // A local copy is needed because continueFiber() resets m_running as soon as this fiber
    // suspends. The fiber check refuses a call from any other stack, which could not be suspended
    // in the member's place.
    std::shared_ptr<Waiting> waiting = m_running;
    if (!waiting || Fiber::current() != waiting->fiber.get())
        return bridgeError(QStringLiteral("A page function can only be called during the call it was passed to"));
    if (waiting->cancelled)
        return bridgeError(QStringLiteral("The page is gone"));
    QJsonArray encoded;
    for (const Variant &a : args)
        encoded.append(encode(a));
    waiting->function = function;
    waiting->arguments = encoded;
    waiting->answered = false;
    // Control goes back to continueFiber(), just after its resume() call. This line returns when
    // the page's answer or reset() resumes the fiber.
    Fiber::suspend();
    if (waiting->cancelled || !waiting->answered)
        return bridgeError(QStringLiteral("The page is gone"));
    return waiting->answer;
}

void BridgeSession::reset()
{
    // Raised first, so page functions handed out earlier fail at once and a member being wound
    // down does not suspend on them again.
    ++m_generation;
    // Members still waiting on the page get an error from it and finish,
    // innermost first.
    while (!m_waiting.empty()) {
        std::shared_ptr<Waiting> waiting = m_waiting.back();
        waiting->cancelled = true;
        for (int round = 0; round < 1000 && !waiting->fiber->isFinished(); ++round)
            continueFiber(waiting);
        if (!waiting->fiber->isFinished()) {
            // A member that keeps asking a gone page: its stack is kept, never freed.
            (void)waiting->fiber.release();
        }
        // Finished members were already removed by continueFiber(); for one that did not finish,
        // this removal is what lets the loop end.
        m_waiting.erase(std::remove(m_waiting.begin(), m_waiting.end(), waiting), m_waiting.end());
    }
    // Cleared last, since finishing members still encode their results and may add handles while
    // they do.
    m_objects.clear();
    m_handles.clear();
    m_pieces.clear();
}

} // namespace lmf::externals
