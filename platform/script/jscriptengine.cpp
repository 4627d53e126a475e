/*
 * Runs JScript source on a QJSEngine and carries values, calls and errors between scripts and
 * native dispatch objects. Natives enter JavaScript as handles wrapped by the host script's
 * helpers; JavaScript objects go out as dispatch objects, which are detached when the engine
 * closes. A script run or function call enters a running scope, the outermost of which is under
 * the memory watch, and its outcome must be turned into a result or error before that scope ends.
 * Stops from other threads share a mutex with closing, so they do not reach an engine that is
 * being destroyed.
 */
#include "jscriptengine.h"
#include "jscriptsource.h"

#include <algorithm>

#include "classregistry.h"
#include "scriptingruntime.h"

#include <QDateTime>
#include <QFile>
#include <QJSEngine>
#include <QJSValueIterator>
#include <QThread>

#include <array>
#include <chrono>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <map>
#include <new>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

// Stands outside the namespace because Q_INIT_RESOURCE cannot be used inside one. The constructor
// calls it before opening the host script, whose `:/` path exists only once the resource is
// registered.
static void initScriptResources()
{
    Q_INIT_RESOURCE(script);
}

namespace lmf::script {

using namespace automation;

namespace {

// JScript's own numbers for the errors it raises itself.
constexpr int32_t kSyntaxError = int32_t(0x800A03EA);      // 1002
// As a signed 32-bit number this is -2146823279; the low 16 bits, 0x1391, are 5009. Used for a
// call to a name the script does not define and for a ReferenceError.
constexpr int32_t kUndefinedError = int32_t(0x800A1391);   // 5009 "'x' is undefined"
constexpr int32_t kUncaughtError = int32_t(0x800A139E);    // 5022 "Exception thrown and not caught"

Error interruptedError()
{
    Error e;
    e.number = hr::Abort;
    e.description = QStringLiteral("The script was stopped");
    return e;
}

Error closedError()
{
    Error e;
    e.number = hr::Fail;
    e.description = QStringLiteral("The script engine is closed");
    return e;
}

Error outOfMemoryError()
{
    return Error::vb(err::OutOfMemory);
}

// Resident and total size of the process in bytes (0 when unknown).
struct ProcessSize
{
    std::size_t resident = 0, total = 0;
};

// Reads two page counts, total first and resident second, and returns bytes with resident first.
// With 4096-byte pages, "5000 1200" becomes 4915200 resident and 20480000 total. A failed read
// gives zeros, which exceed no limit, so the watch loop stops nothing on that sample.
ProcessSize processSize()
{
    static const long pageBytes = sysconf(_SC_PAGESIZE);
    char buffer[128];
    const int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    const ssize_t n = ::read(fd, buffer, sizeof buffer - 1);
    ::close(fd);
    if (n <= 0)
        return {};
    buffer[n] = 0;
    unsigned long total = 0, resident = 0;
    if (std::sscanf(buffer, "%lu %lu", &total, &resident) != 2)
        return {};
    return {std::size_t(resident) * std::size_t(pageBytes), std::size_t(total) * std::size_t(pageBytes)};
}

// The engine allocates without limit and ends the process when an
// allocation fails (a string past 2^31 characters, objects past the
// address-space limit), with no way in for the host. While a script runs,
// this watch samples the process's size; when it has grown by more than the
// engine's budget since the script started, or nears the address-space
// limit, the script is stopped (error 7) at its next loop or call, well
// before the allocation that would fail. Growth is the process's, so with
// scripts on several threads each is measured against all.
class MemoryWatch
{
public:
    static MemoryWatch &instance()
    {
        static MemoryWatch watch;
        return watch;
    }

    // The engine is registered, the thread started on first use and the loop woken under one lock,
    // so the loop cannot fall asleep on an empty map after the engine was added.
    void watch(JScriptEngine *engine, std::size_t budget)
    {
        const ProcessSize now = processSize();
        Limits limits;
        // Clamped where the sum would wrap: a huge budget then means no resident limit instead of
        // a tiny one.
        limits.resident = budget > SIZE_MAX - now.resident ? SIZE_MAX : now.resident + budget;
        rlimit rl{};
        // The stop comes at seven eighths of the address-space limit: with 8 GiB allowed, past 7
        // GiB. Without a limit `total` stays SIZE_MAX, which no size exceeds.
        if (getrlimit(RLIMIT_AS, &rl) == 0 && rl.rlim_cur != RLIM_INFINITY)
            limits.total = std::size_t(rl.rlim_cur) - std::size_t(rl.rlim_cur) / 8;
        std::lock_guard lock(m_mutex);
        m_engines[engine] = limits;
        if (!m_thread.joinable())
            m_thread = std::thread([this] { loop(); });
        m_wake.notify_one();
    }

    // Once this returns, the watch thread no longer uses the pointer, because the loop calls
    // stopForMemory with the same mutex held. The lock order is therefore this mutex, then the
    // engine's; calling watch or unwatch with the engine's mutex held could deadlock.
    void unwatch(JScriptEngine *engine)
    {
        std::lock_guard lock(m_mutex);
        m_engines.erase(engine);
    }

    // The flag is set under the lock so that the loop cannot miss it between testing m_stop and
    // waiting. The join comes before the mutex and map the thread uses are destroyed.
    ~MemoryWatch()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_one();
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    struct Limits
    {
        std::size_t resident = SIZE_MAX, total = SIZE_MAX;
    };

    // Sleeps without a timeout while no engine is registered, otherwise samples about every 2 ms.
    // Both waits release the mutex, which lets watch and unwatch in; the map is read after the
    // lock is back, so an engine removed meanwhile is not touched.
    void loop()
    {
        std::unique_lock lock(m_mutex);
        while (!m_stop) {
            if (m_engines.empty()) {
                m_wake.wait(lock);
                continue;
            }
            m_wake.wait_for(lock, std::chrono::milliseconds(2));
            const ProcessSize now = processSize();
            for (const auto &[engine, limits] : m_engines)
                if (now.resident > limits.resident || now.total > limits.total)
                    engine->stopForMemory();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::map<JScriptEngine *, Limits> m_engines;
    std::thread m_thread;
    bool m_stop = false;
};

} // namespace

// Marks script execution on an engine: the outermost one is watched for
// memory, and a stop for memory ends with it.
class RunningScript
{
public:
    // Counts nesting: a native called by a script may call back into the same engine, taking
    // m_running from 1 to 2. The budget is thus measured from the start of the outermost script.
    explicit RunningScript(JScriptEngine &engine) : m_engine(engine)
    {
        if (m_engine.m_running++ == 0)
            MemoryWatch::instance().watch(&m_engine, m_engine.m_memoryBudget);
    }
    ~RunningScript()
    {
        // The watch is removed first, so no new stop for memory can arrive after the flag has been
        // read. A stop set by interrupt() alone is left in place until clearInterrupt() is called.
        if (--m_engine.m_running == 0) {
            MemoryWatch::instance().unwatch(&m_engine);
            if (m_engine.m_outOfMemory.exchange(false))
                m_engine.clearInterrupt();
        }
    }
    bool outermost() const { return m_engine.m_running == 1; }
    RunningScript(const RunningScript &) = delete;
    RunningScript &operator=(const RunningScript &) = delete;

private:
    JScriptEngine &m_engine;
};

// A native dispatch object as JavaScript sees it: the target of one proxy
// made by jscripthost.js. JavaScript owns it, so the garbage collector
// releases the native object when the script drops its last reference.
class DispatchHandle : public QObject
{
    Q_OBJECT
public:
    DispatchHandle(JScriptEngine *engine, DispatchPtr object) : m_engine(engine), m_object(std::move(object)) {}

    const DispatchPtr &object() const { return m_object; }

    // null, or [dispatch id, read at once].
    Q_INVOKABLE QJSValue describe(const QString &name)
    {
        // An unknown name gives null, not an error. A property with a required index is not marked
        // for reading at once, since it cannot be read until the index is given.
        const auto id = m_object->idOfName(name);
        if (!id)
            return QJSValue(QJSValue::NullValue);
        const InvokeFlags kinds = m_object->memberKinds(*id);
        const bool readAtOnce = (kinds & PropertyGet) && !(kinds & Method)
                                && m_object->requiredParams(*id, PropertyGet) <= 0;
        QJSValue d = m_engine->js()->newArray(2);
        d.setProperty(0, *id);
        d.setProperty(1, readAtOnce);
        return d;
    }

    // The fast call path of jscripthost.js: argument registers, the call
    // word, the result.
    Q_PROPERTY(QJSValue a0 READ none WRITE setA0)
    Q_PROPERTY(QJSValue a1 READ none WRITE setA1)
    Q_PROPERTY(QJSValue a2 READ none WRITE setA2)
    Q_PROPERTY(QJSValue a3 READ none WRITE setA3)
    Q_PROPERTY(QJSValue a4 READ none WRITE setA4)
    Q_PROPERTY(QJSValue a5 READ none WRITE setA5)
    Q_PROPERTY(double call READ callWord WRITE setCall)
    Q_PROPERTY(QJSValue result READ takeResult)

    QJSValue none() const { return {}; }
    // Each register is converted when assigned and waits in m_args until `call` is written, so the
    // caller must assign its arguments from a0 upwards before the call word.
    void setA0(const QJSValue &v) { m_args[0] = m_engine->toVariant(v); }
    void setA1(const QJSValue &v) { m_args[1] = m_engine->toVariant(v); }
    void setA2(const QJSValue &v) { m_args[2] = m_engine->toVariant(v); }
    void setA3(const QJSValue &v) { m_args[3] = m_engine->toVariant(v); }
    void setA4(const QJSValue &v) { m_args[4] = m_engine->toVariant(v); }
    void setA5(const QJSValue &v) { m_args[5] = m_engine->toVariant(v); }
    double callWord() const { return 0; }

    // Performs the call packed as (id + 2^31) * 256 + count * 16 + flags. For id 5, two arguments
    // and flags 1 the word is 549755815201: dividing by 256 gives 2147483653, hence id 5, and the
    // low byte 33 gives count 2 and flags 1. The offset keeps the word non-negative for negative
    // ids, and the largest word is below 2^40, which a double holds exactly.
    void setCall(double word)
    {
        const auto w = int64_t(word);
        const auto id = DispId(w / 256 - 2147483648LL);
        const auto count = size_t((w >> 4) & 15);
        const auto flags = InvokeFlags(w & 15);
        // Take the arguments out first: the member may call back into
        // script, which may call this object again.
        std::array<Variant, kRegisters> args;
        // The exchange also empties the registers, so the handle keeps no argument alive after the
        // call. The count field can say up to 15, hence the bound by kRegisters here and in the
        // span.
        for (size_t i = 0; i < count && i < kRegisters; ++i)
            args[i] = std::exchange(m_args[i], Variant());
        auto result = m_object->invoke(id, flags, std::span<const Variant>(args.data(), std::min(count, kRegisters)));
        if (!result) {
            m_result = QJSValue();
            m_engine->throwScriptError(result.error());
            return;
        }
        // Stored after invoke returns, so a nested call on the same handle, which stores its own
        // result meanwhile, does not replace this one.
        m_result = m_engine->toScriptValue(result.value());
    }

    // Reading hands the value over and leaves undefined behind, so the handle does not keep the
    // last result alive.
    QJSValue takeResult() { return std::exchange(m_result, QJSValue()); }

    // Takes the arguments as one JavaScript array, so their number is not bound by the registers.
    // A length of zero or less makes a call without arguments.
    Q_INVOKABLE QJSValue invokeArray(int id, int flags, const QJSValue &args)
    {
        const int count = args.property(QStringLiteral("length")).toInt();
        std::vector<Variant> values;
        values.reserve(size_t(std::max(count, 0)));
        for (int i = 0; i < count; ++i)
            values.push_back(m_engine->toVariant(args.property(quint32(i))));
        auto result = m_object->invoke(id, InvokeFlags(flags), values);
        if (!result) {
            m_engine->throwScriptError(result.error());
            return {};
        }
        return m_engine->toScriptValue(result.value());
    }

    // A parameterised property written with its arguments (`d.Item(k) = v`).
    Q_INVOKABLE void putWith(const QString &name, const QJSValue &args, const QJSValue &value)
    {
        const int count = args.property(QStringLiteral("length")).toInt();
        std::vector<Variant> values;
        values.reserve(size_t(std::max(count, 0)) + 1);
        for (int i = 0; i < count; ++i)
            values.push_back(m_engine->toVariant(args.property(quint32(i))));
        // The new value goes last, after the indexes: `d.Item(k) = v` sends [k, v].
        values.push_back(m_engine->toVariant(value));
        const InvokeFlags kind = values.back().isObject() ? PropertyPutRef | PropertyPut : PropertyPut;
        auto result = m_object->invokeByName(name, kind, values);
        if (!result)
            m_engine->throwScriptError(result.error());
    }

    Q_INVOKABLE void put(const QString &name, const QJSValue &value)
    {
        const Variant v = m_engine->toVariant(value);
        const InvokeFlags kind = v.isObject() ? PropertyPutRef | PropertyPut : PropertyPut;
        auto result = m_object->invokeByName(name, kind, std::span<const Variant>(&v, 1));
        if (!result)
            m_engine->throwScriptError(result.error());
    }

    // The object in a text or number context: its default value, or
    // "[object]" when it has none.
    Q_INVOKABLE QJSValue primitive()
    {
        if (m_object->memberKinds(DispIdValue) == 0)
            return QStringLiteral("[object]");
        auto v = m_object->invoke(DispIdValue, PropertyGet | Method, {});
        if (!v) {
            m_engine->throwScriptError(v.error());
            return {};
        }
        // A default value that is itself an object is not followed further, so the script gets
        // text here and not another object to convert.
        if (v.value().isObject())
            return QStringLiteral("[object]");
        return m_engine->toScriptValue(v.value());
    }

    Q_INVOKABLE QJSValue enumerate()
    {
        auto items = m_object->enumerate();
        if (!items) {
            m_engine->throwScriptError(items.error());
            return {};
        }
        QJSValue array = m_engine->js()->newArray(uint(items.value().size()));
        for (size_t i = 0; i < items.value().size(); ++i)
            array.setProperty(quint32(i), m_engine->toScriptValue(items.value()[i]));
        return array;
    }

private:
    static constexpr size_t kRegisters = 6;
    JScriptEngine *m_engine;
    DispatchPtr m_object;
    std::array<Variant, kRegisters> m_args;
    QJSValue m_result;
};

// Services of the host to jscripthost.js.
class HostBridge : public QObject
{
    Q_OBJECT
public:
    explicit HostBridge(JScriptEngine *engine) : m_engine(engine) {}

    Q_INVOKABLE QJSValue create(const QString &name)
    {
        auto object = ClassRegistry::instance().create(name);
        if (!object) {
            Error e = object.error();
            e.description = QStringLiteral("Automation server can't create object");
            m_engine->throwScriptError(e);
            return {};
        }
        return m_engine->toScriptValue(Variant(object.value()));
    }

    // Text for eval and the Function constructor, prepared as a script's.
    Q_INVOKABLE QJSValue prepare(const QString &code)
    {
        auto prepared = prepareSource(code);
        if (!prepared) {
            m_engine->throwScriptError(prepared.error());
            return {};
        }
        return prepared.value();
    }

private:
    JScriptEngine *m_engine;
};

// A JavaScript value as a dispatch object: functions and objects handed to
// natives, and the global object. Its default member calls a function (or
// gives an object's text); other members are the value's properties, found
// by exact name first, then ignoring case. Only usable on the engine's
// thread and while the engine is open.
class JsObjectDispatch final : public Dispatch
{
public:
    JsObjectDispatch(JScriptEngine *engine, QJSValue value) : m_engine(engine), m_value(std::move(value))
    {
    }

    JScriptEngine *engine() const { return m_engine; }
    const QJSValue &value() const { return m_value; }

    // Called by close() and abandon() on objects that natives may still hold. From then on
    // usable() is false, so later calls end early instead of reaching an engine that is gone.
    void detach()
    {
        m_value = QJSValue();
        m_engine = nullptr;
    }

    // Ids are positions in m_names counted from 1. Names are stored in the object's own spelling
    // and not removed, so ids stay valid: if `Foo` got id 1, asking for `foo` finds `Foo` again,
    // unless an exact `foo` exists, and returns 1.
    std::optional<DispId> idOfName(const QString &name) override
    {
        if (!usable())
            return std::nullopt;
        QString found;
        if (m_value.hasProperty(name)) {
            found = name;
        } else {
            QJSValueIterator it(m_value);
            while (it.hasNext()) {
                it.next();
                if (it.name().compare(name, Qt::CaseInsensitive) == 0) {
                    found = it.name();
                    break;
                }
            }
        }
        if (found.isEmpty())
            return std::nullopt;
        for (size_t i = 0; i < m_names.size(); ++i)
            if (m_names[i] == found)
                return DispId(i + 1);
        m_names.push_back(found);
        return DispId(m_names.size());
    }

    // The order of tests matters: usable() first, because detach() clears the engine pointer, then
    // the thread, before the JavaScript value is read or called. The default member is handled
    // ahead of the range test because its id does not index m_names.
    Result<Variant> invoke(DispId id, InvokeFlags flags, std::span<const Variant> args) override
    {
        if (!usable())
            return closedError();
        if (QThread::currentThread() != m_engine->js()->thread()) {
            Error e = Error::vb(err::PermissionDenied);
            e.source = QStringLiteral("script object used from another thread");
            return e;
        }
        if (id == DispIdValue) {
            if (m_value.isCallable() && (flags & (Method | PropertyGet)))
                return callFunction(m_value, QJSValue(), args);
            if ((flags & PropertyGet) && args.empty()) {
                auto text = m_engine->textOf(m_value);
                if (!text)
                    return text.error();
                return Variant(text.value());
            }
            return Error::vb(err::NoSuchMember);
        }
        if (id < 1 || size_t(id) > m_names.size())
            return Error::vb(err::NoSuchMember);
        const QString &name = m_names[size_t(id - 1)];
        if (flags & (PropertyPut | PropertyPutRef)) {
            if (args.size() != 1)
                return Error::vb(err::WrongArguments);
            m_value.setProperty(name, m_engine->toScriptValue(args[0]));
            // Storing can run a script's setter, which may throw. With an error pending,
            // takeResult is certain to return an error, so taking .error() is valid.
            if (m_engine->js()->hasError())
                return m_engine->takeResult(QJSValue()).error();
            return Variant();
        }
        const QJSValue property = m_value.property(name);
        // With both Method and PropertyGet set, a function is called and a plain value is read.
        // With PropertyGet alone the function itself is handed out as an object; Method alone on a
        // plain value ends in NoSuchMember.
        if (property.isCallable() && (flags & Method))
            return callFunction(property, m_value, args);
        if (flags & PropertyGet) {
            if (!args.empty())
                return Error::vb(err::WrongArguments);
            return m_engine->toVariant(property);
        }
        return Error::vb(err::NoSuchMember);
    }

    InvokeFlags memberKinds(DispId id) const override
    {
        if (!usable())
            return 0;
        if (id == DispIdValue)
            return m_value.isCallable() ? InvokeFlags(Method | PropertyGet) : InvokeFlags(PropertyGet);
        if (id < 1 || size_t(id) > m_names.size())
            return 0;
        return m_value.property(m_names[size_t(id - 1)]).isCallable() ? InvokeFlags(Method | PropertyGet)
                                                                       : InvokeFlags(PropertyGet | PropertyPut);
    }

    int requiredParams(DispId, InvokeKind) const override { return 0; }

    QString typeName() const override { return QStringLiteral("JScriptTypeInfo"); }

    Result<std::vector<Variant>> enumerate() override
    {
        if (!usable())
            return closedError();
        if (!m_value.isArray())
            return Error::vb(451); // "Object not a collection"
        std::vector<Variant> items;
        const quint32 n = m_value.property(QStringLiteral("length")).toUInt();
        items.reserve(n);
        for (quint32 i = 0; i < n; ++i)
            items.push_back(m_engine->toVariant(m_value.property(i)));
        return items;
    }

private:
    bool usable() const { return m_engine && !m_value.isUndefined(); }

    Result<Variant> callFunction(const QJSValue &fn, const QJSValue &self, std::span<const Variant> args)
    {
        if (m_engine->isInterrupted())
            return m_engine->takeResult(QJSValue()).error();
        auto result = m_engine->callScriptFunction(fn, self, args);
        if (!result)
            return result.error();
        return m_engine->toVariant(result.value());
    }

    JScriptEngine *m_engine;
    QJSValue m_value;
    std::vector<QString> m_names; // dispatch id - 1 -> property name
};

// The order matters: the resource is registered before the host script is opened, the bridge
// exists before the factory receives it, and the built-ins are recorded last, after the host
// script has run but before a script or named item can add functions.
JScriptEngine::JScriptEngine() : m_js(std::make_unique<QJSEngine>())
{
    // Scripts create the runtime's Dictionary and FileSystemObject by name.
    scriptingruntime::registerClasses();
    initScriptResources();
    m_js->installExtensions(QJSEngine::ConsoleExtension);
    // A child of the engine, so it goes with it; never the collector's.
    m_bridge = new HostBridge(this);
    m_bridge->setParent(m_js.get());
    QJSEngine::setObjectOwnership(m_bridge, QJSEngine::CppOwnership);

    QFile file(QStringLiteral(":/lmf/script/jscripthost.js"));
    const bool opened = file.open(QIODevice::ReadOnly);
    Q_ASSERT(opened);
    Q_UNUSED(opened);
    const QJSValue factory = m_js->evaluate(QString::fromUtf8(file.readAll()), QStringLiteral("qrc:/lmf/script/jscripthost.js"));
    const QJSValue helpers = factory.call({m_js->newQObject(m_bridge)});
    m_wrap = helpers.property(QStringLiteral("wrap"));
    m_unwrap = helpers.property(QStringLiteral("unwrap"));
    m_makeError = helpers.property(QStringLiteral("makeError"));
    m_invoke = helpers.property(QStringLiteral("callForNative"));
    m_textOf = helpers.property(QStringLiteral("textOf"));
    m_isScriptFunction = helpers.property(QStringLiteral("isScriptFunction"));
    Q_ASSERT(m_wrap.isCallable() && m_unwrap.isCallable() && m_makeError.isCallable() && m_invoke.isCallable()
             && m_textOf.isCallable() && m_isScriptFunction.isCallable());

    // Every function the global object holds before a script runs is the
    // engine's or the host's own (built-ins are not enumerable, hence the
    // script asking for all names).
    const QJSValue global = m_js->globalObject();
    const QJSValue names = m_js->evaluate(QStringLiteral("Object.getOwnPropertyNames(Function('return this')())"));
    const quint32 count = names.property(QStringLiteral("length")).toUInt();
    for (quint32 i = 0; i < count; ++i) {
        const QJSValue value = global.property(names.property(i).toString());
        // Kept as values because definesFunction compares by identity: a `parseInt` redefined by
        // the script no longer matches, while after `var f = parseInt` the name `f` still counts
        // as a built-in.
        if (value.isCallable())
            m_builtins.push_back(value);
    }
}

// Decides whether call() may run a name: it settles the spelling, rules out named items, values
// that cannot be called and recorded built-ins, then asks the host script's helper. Errors are
// caught on the way so that none stays pending for the next evaluation.
bool JScriptEngine::definesFunction(const QString &name)
{
    if (m_closed)
        return false;
    // Own properties of the global object only, the exact name first; what
    // the object inherits (toString, hasOwnProperty) is never the script's.
    QString found;
    const QJSValue names = m_js->evaluate(QStringLiteral("Object.getOwnPropertyNames(Function('return this')())"));
    if (m_js->hasError())
        m_js->catchError();
    const quint32 count = names.property(QStringLiteral("length")).toUInt();
    for (quint32 i = 0; i < count; ++i) {
        const QString candidate = names.property(i).toString();
        if (candidate == name) {
            found = candidate;
            break;
        }
        // The first match ignoring case is kept while the search goes on for an exact one: with
        // globals `Main` and `main`, asking for `main` gives `main` wherever it stands in the
        // list.
        if (found.isEmpty() && candidate.compare(name, Qt::CaseInsensitive) == 0)
            found = candidate;
    }
    if (found.isEmpty() || m_namedItems.contains(found, Qt::CaseInsensitive))
        return false;
    const QJSValue value = m_js->globalObject().property(found);
    if (!value.isCallable() || std::any_of(m_builtins.begin(), m_builtins.end(),
                                           [&](const QJSValue &builtin) { return builtin.strictlyEquals(value); }))
        return false;
    const bool declared = m_isScriptFunction.call({QJSValue(found)}).toBool();
    if (m_js->hasError()) {
        m_js->catchError();
        return false;
    }
    return declared;
}

// The helper answers with an object holding `text` or `thrown`. Converting can run the script's
// own toString, so an interrupt is tested before the answer is read.
Result<QString> JScriptEngine::textOf(const QJSValue &value) const
{
    const QJSValue outcome = m_textOf.call({value});
    if (m_js->hasError())
        m_js->catchError();
    if (m_interrupted || m_js->isInterrupted())
        return m_outOfMemory ? outOfMemoryError() : interruptedError();
    if (outcome.hasOwnProperty(QStringLiteral("text")))
        return outcome.property(QStringLiteral("text")).toString();
    // The number is OutOfMemory whatever was thrown; the description varies. A thrown string gives
    // that string, an Error with a text message gives the message, and other values give "Out of
    // memory".
    Error e = Error::vb(err::OutOfMemory);
    const QJSValue thrown = outcome.property(QStringLiteral("thrown"));
    // What the script's toString threw, when it is plain text.
    e.description = thrown.isString() ? thrown.toString() : QStringLiteral("Out of memory");
    if (thrown.isError() && thrown.property(QStringLiteral("message")).isString())
        e.description = thrown.property(QStringLiteral("message")).toString();
    return e;
}

JScriptEngine::~JScriptEngine()
{
    close();
}

QString JScriptEngine::language() const
{
    return QStringLiteral("JScript");
}

void JScriptEngine::addNamedItem(const QString &name, DispatchPtr object)
{
    if (m_closed)
        return;
    // Recorded so that definesFunction does not take a callable host object for a function of the
    // script.
    m_namedItems.append(name);
    m_js->globalObject().setProperty(name, toScriptValue(Variant(std::move(object))));
}

// The source is prepared before the running scope is entered, so text that cannot be prepared does
// not start the memory watch. The script's final value is dropped.
Result<void> JScriptEngine::run(const QString &code, const QString &sourceName)
{
    if (m_closed)
        return closedError();
    if (isInterrupted())
        return m_outOfMemory ? outOfMemoryError() : interruptedError();
    const auto prepared = prepareSource(code);
    if (!prepared)
        return prepared.error();
    RunningScript running(*this);
    QStringList stack;
    QJSValue value;
    try {
        value = m_js->evaluate(prepared.value(), sourceName, 1, &stack);
    } catch (const std::bad_alloc &) {
        // A nested run passes the exception on, because frames of the outer script are still on
        // the stack. The outermost gives the engine up, and later runs return closedError.
        if (!running.outermost())
            throw;
        abandon();
        return outOfMemoryError();
    }
    // Must happen while `running` is alive: its destructor lifts a stop for memory, after which
    // the stopped script could no longer be reported as out of memory.
    auto result = takeResult(value, &stack);
    if (!result)
        return result.error();
    return {};
}

DispatchPtr JScriptEngine::globalObject()
{
    if (m_closed)
        return nullptr;
    // Made at first use and shared afterwards, so ids from idOfName stay the same between calls.
    // Tracking lets close() detach it while a native still holds it.
    if (!m_global) {
        m_global = std::make_shared<JsObjectDispatch>(this, m_js->globalObject());
        track(m_global);
    }
    return m_global;
}

Result<Variant> JScriptEngine::call(const QString &name, std::span<const Variant> args)
{
    const DispatchPtr global = globalObject();
    if (!global)
        return closedError();
    if (isInterrupted())
        return m_outOfMemory ? outOfMemoryError() : interruptedError();
    const auto id = global->idOfName(name);
    // The name must resolve, hold a function, and be the script's own. `parseInt` passes the first
    // two tests but not the third unless the script replaced it, so it is reported as undefined.
    if (!id || !(global->memberKinds(*id) & Method) || !definesFunction(name)) {
        Error e;
        e.number = kUndefinedError;
        e.description = QStringLiteral("'%1' is undefined").arg(name);
        return e;
    }
    return global->invoke(*id, Method, args);
}

// The mutex keeps close() and abandon() from taking m_js away between the test and its use on
// another thread. The flag outlasts the stopped script: run() and call() refuse until
// clearInterrupt().
void JScriptEngine::interrupt()
{
    std::lock_guard lock(m_engineMutex);
    m_interrupted = true;
    if (m_js)
        m_js->setInterrupted(true);
}

void JScriptEngine::clearInterrupt()
{
    std::lock_guard lock(m_engineMutex);
    m_interrupted = false;
    if (m_js)
        m_js->setInterrupted(false);
}

bool JScriptEngine::isInterrupted() const
{
    return m_interrupted;
}

// m_closed is set first, so a second call, the destructor's included, returns at once. Dispatch
// objects are detached and the helper functions let go before the engine they belong to is
// destroyed.
void JScriptEngine::close()
{
    if (m_closed)
        return;
    m_closed = true;
    for (auto &weak : m_objects)
        if (auto object = weak.lock())
            object->detach();
    m_objects.clear();
    m_global.reset();
    m_wrap = QJSValue();
    m_unwrap = QJSValue();
    m_makeError = QJSValue();
    m_invoke = QJSValue();
    m_textOf = QJSValue();
    m_isScriptFunction = QJSValue();
    std::unique_ptr<QJSEngine> js;
    {
        // Under the lock m_js becomes null, after which interrupt() and stopForMemory() skip it.
        // The engine is destroyed once the lock is released, because that can release native
        // objects whose code may call interrupt(), which would then wait for a mutex its own
        // thread holds.
        std::lock_guard lock(m_engineMutex);
        js = std::move(m_js);
    }
    js.reset();
    m_bridge = nullptr;
}

// Runs on the watch thread. A stop already requested is left as it is, so a host's interrupt is
// not reported as out of memory. m_outOfMemory is set before m_interrupted because readers test
// them in the opposite order and could otherwise report a plain stop.
void JScriptEngine::stopForMemory()
{
    std::lock_guard lock(m_engineMutex);
    if (m_interrupted)
        return;
    m_outOfMemory = true;
    m_interrupted = true;
    if (m_js)
        m_js->setInterrupted(true);
}

// Ends in the closed state like close(), but leaks the QJSEngine; the destructor's close() then
// returns at once. The helper functions can keep their values, since the engine they belong to
// still exists.
void JScriptEngine::abandon()
{
    for (auto &weak : m_objects)
        if (auto object = weak.lock())
            object->detach();
    m_objects.clear();
    m_global.reset();
    m_closed = true;
    std::lock_guard lock(m_engineMutex);
    // Deliberately not destroyed: its state after the failure is unknown.
    (void)m_js.release();
    m_bridge = nullptr;
}

// Sweeps when the list holds a multiple of 64 entries: 64 with 10 alive shrink to 10 before the
// new one is added, while 64 live ones wait until 128. The entries are weak, so the list keeps no
// object alive.
void JScriptEngine::track(const std::shared_ptr<JsObjectDispatch> &object)
{
    // Drop the entries of objects that are gone, now and then.
    if (m_objects.size() >= 64 && m_objects.size() % 64 == 0)
        std::erase_if(m_objects, [](const auto &w) { return w.expired(); });
    m_objects.push_back(object);
}

// The order of tests is part of the result: a Date is also an object and must be recognised before
// the general case, which would wrap it in a JsObjectDispatch.
Variant JScriptEngine::toVariant(const QJSValue &value)
{
    if (value.isUndefined())
        return Variant();
    if (value.isNull())
        return Variant::null();
    if (value.isBool())
        return Variant(value.toBool());
    if (value.isNumber()) {
        // 3.0 becomes the integer 3, while 2.5, 2147483648 and NaN stay doubles. So does -0, whose
        // sign an integer would lose.
        const double d = value.toNumber();
        // Whole numbers travel as 32-bit integers, as JScript passes them.
        if (d >= -2147483648.0 && d <= 2147483647.0 && d == std::trunc(d) && !(d == 0 && std::signbit(d)))
            return Variant(int32_t(d));
        return Variant(d);
    }
    if (value.isString())
        return Variant(value.toString());
    if (value.isDate())
        return Variant::fromDateTime(value.toDateTime());
    if (value.isQObject()) {
        if (auto *h = qobject_cast<DispatchHandle *>(value.toQObject()))
            return Variant(h->object());
    }
    if (value.isObject()) {
        // A proxy made by toScriptValue gives back the native object behind it, so a native that
        // passes through a script arrives as the same object. Other objects, arrays and functions
        // included, get a new tracked JsObjectDispatch.
        const QJSValue handle = m_unwrap.call({value});
        if (auto *h = qobject_cast<DispatchHandle *>(handle.toQObject()))
            return Variant(h->object());
        auto object = std::make_shared<JsObjectDispatch>(this, value);
        track(object);
        return Variant(DispatchPtr(object));
    }
    return Variant();
}

QJSValue JScriptEngine::toScriptValue(const Variant &value)
{
    switch (value.type()) {
    case VarType::Empty:
    case VarType::Error:
        return QJSValue(QJSValue::UndefinedValue);
    case VarType::Null:
        return QJSValue(QJSValue::NullValue);
    case VarType::Bool:
        return QJSValue(value.boolValue());
    case VarType::Int16:
    case VarType::Int32:
    case VarType::Byte:
        return QJSValue(int(value.integerValue()));
    case VarType::UInt32:
        return QJSValue(uint(value.integerValue()));
    case VarType::Single:
    case VarType::Double:
    case VarType::Currency:
        return QJSValue(value.toDouble().valueOr(0));
    case VarType::Date:
        return m_js->toScriptValue(value.toDateTime());
    case VarType::String:
        return QJSValue(value.stringValue());
    case VarType::Object: {
        const DispatchPtr &object = value.objectValue();
        if (!object)
            return QJSValue(QJSValue::NullValue);
        // A script object that returns to its own engine becomes the same JavaScript value again,
        // so identity holds. One from another engine is wrapped like a native, as its value
        // belongs to a different QJSEngine.
        if (auto *js = dynamic_cast<JsObjectDispatch *>(object.get()); js && js->engine() == this)
            return js->value();
        // Has no parent, so newQObject leaves its deletion to JavaScript's collector, which also
        // drops the handle's reference to the native object.
        auto *handle = new DispatchHandle(this, object);
        const bool callable = object->memberKinds(DispIdValue) & Method;
        return m_wrap.call({m_js->newQObject(handle), QJSValue(callable)});
    }
    case VarType::Array: {
        // Arrays go over as copies, nested ones by recursion, so what the script changes in its
        // array does not reach the native one.
        const auto &elements = value.arrayValue().elements();
        QJSValue array = m_js->newArray(uint(elements.size()));
        for (size_t i = 0; i < elements.size(); ++i)
            array.setProperty(quint32(i), toScriptValue(elements[i]));
        return array;
    }
    case VarType::Variant:
        break;
    }
    return QJSValue(QJSValue::UndefinedValue);
}

// Leaves the exception pending and returns normally; it takes effect when control is back in
// JavaScript, so callers return straight after this.
void JScriptEngine::throwScriptError(const Error &error)
{
    if (isInterrupted())
        return; // the engine unwinds by itself
    QJSValue e = m_makeError.call({QJSValue(int(error.number)), QJSValue(error.description)});
    if (!error.source.isEmpty())
        e.setProperty(QStringLiteral("source"), error.source);
    m_js->throwError(e);
}

// The helper calls the function and answers with an object holding `value` or `thrown`. This keeps
// a function that returns an Error object apart from one that throws it, and lets a thrown value
// of another type be recognised too.
Result<QJSValue> JScriptEngine::callScriptFunction(const QJSValue &function, const QJSValue &self,
                                                 std::span<const Variant> args)
{
    QJSValue list = m_js->newArray(uint(args.size()));
    for (size_t i = 0; i < args.size(); ++i)
        list.setProperty(quint32(i), toScriptValue(args[i]));
    RunningScript running(*this);
    QJSValue outcome;
    try {
        outcome = m_invoke.call({function, self, list});
    } catch (const std::bad_alloc &) {
        if (!running.outermost())
            throw;
        abandon();
        return outOfMemoryError();
    }
    auto result = takeResult(outcome);
    if (!result)
        return result.error();
    if (outcome.hasOwnProperty(QStringLiteral("thrown")))
        return errorFromException(outcome.property(QStringLiteral("thrown")), {});
    return outcome.property(QStringLiteral("value"));
}

// Turns the state after an evaluation into a value or an error. run() passes a stack, which
// exposes thrown values that are not Errors: `throw 5` comes back as 5 with a stack entry, while a
// script ending in the expression `5` leaves the stack empty.
Result<QJSValue> JScriptEngine::takeResult(const QJSValue &value, const QStringList *stackTrace)
{
    // An interrupt outranks the script's own outcome. A pending error is still caught, so that it
    // does not surface in the next evaluation.
    if (isInterrupted() || m_js->isInterrupted()) {
        if (m_js->hasError())
            m_js->catchError();
        return m_outOfMemory ? outOfMemoryError() : interruptedError();
    }
    if (m_js->hasError())
        return errorFromException(m_js->catchError(), {});
    // evaluate() hands an uncaught exception back as its value, with a stack.
    if (stackTrace && (!stackTrace->isEmpty() || value.isError()))
        return errorFromException(value, *stackTrace);
    if (!stackTrace && value.isError())
        return errorFromException(value, {});
    return value;
}

// An Error object supplies its message, number, source and line where it has them; other thrown
// values supply just their text. If that text cannot be obtained, the description is empty.
Error JScriptEngine::errorFromException(const QJSValue &exception, const QStringList &stackTrace) const
{
    Error e;
    if (exception.isError()) {
        // An error may hold itself as its message: the text helper stops there.
        const QJSValue message = exception.property(QStringLiteral("message"));
        e.description = message.isString() ? message.toString() : textOf(message).valueOr(QString());
        const QJSValue number = exception.property(QStringLiteral("number"));
        // A numeric `number` on the error is kept. Otherwise the error's type picks one, so a
        // plain TypeError is reported with the NoSuchMember number.
        if (number.isNumber()) {
            e.number = int32_t(number.toInt());
        } else {
            switch (exception.errorType()) {
            case QJSValue::SyntaxError: e.number = kSyntaxError; break;
            case QJSValue::ReferenceError: e.number = kUndefinedError; break;
            case QJSValue::TypeError: e.number = Error::vb(err::NoSuchMember).number; break;
            default: e.number = kUncaughtError; break;
            }
        }
        const QJSValue source = exception.property(QStringLiteral("source"));
        e.source = source.isString() ? source.toString()
                   : exception.errorType() == QJSValue::SyntaxError ? QStringLiteral("JScript compilation error")
                                                                     : QStringLiteral("JScript runtime error");
        e.line = exception.property(QStringLiteral("lineNumber")).toInt();
    } else {
        e.number = kUncaughtError;
        e.description = exception.isString() ? exception.toString() : textOf(exception).valueOr(QString());
        e.source = QStringLiteral("JScript runtime error");
    }
    // Entries read "function:line:column:file".
    if (!stackTrace.isEmpty()) {
        const QStringList parts = stackTrace.first().split(u':');
        if (parts.size() >= 3) {
            if (e.line == 0)
                e.line = parts[1].toInt();
            e.column = parts[2].toInt();
        }
    }
    return e;
}

} // namespace lmf::script

#include "jscriptengine.moc"
