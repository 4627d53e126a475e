#pragma once

#include <span>

#include "scriptengine.h"

#include <QJSValue>
#include <QPointer>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class QJSEngine;

namespace lmf::script {

class HostBridge;
class JsObjectDispatch;

// The JScript engine: QJSEngine with the host objects a JScript host script
// expects.
//
// Values crossing into script: Empty -> undefined, Null -> null, Bool ->
// boolean, numbers -> number, Date -> Date, String -> string, arrays -> a
// script array (one dimension, elements in storage order), Nothing -> null,
// objects -> a proxy whose members are found ignoring case. On such a proxy a
// property get without parameters is read at once (external.KZA), every
// other member is a function (external.argv(1)); assigning calls the
// property put; calling the proxy itself calls the default member; an
// unknown name reads as undefined. Trailing undefined arguments count as
// omitted, so their defaults apply; an undefined argument before a given one
// is Empty.
// Values crossing out: undefined -> Empty, whole numbers in 32-bit range ->
// Int32, other numbers -> Double, Date -> Date, a proxy -> its own object,
// other script objects and functions -> a dispatch object whose default
// member calls the function (or gives the object's text) and whose members
// are the object's properties; arrays enumerate their elements.
// A native error becomes an exception whose `number` and `description` are
// the error's, with the line of the script code that made the call.
// `new ActiveXObject(name)` creates through ClassRegistry::instance().
// VBArray and Enumerator work on what natives return.
class JScriptEngine final : public ScriptEngine
{
public:
    JScriptEngine();
    ~JScriptEngine() override;

    QString language() const override;
    void addNamedItem(const QString &name, DispatchPtr object) override;
    Result<void> run(const QString &code, const QString &sourceName = {}) override;
    DispatchPtr globalObject() override;
    // Only functions the script's own code made: never one of the engine's
    // built-ins (eval, Function, the host's ActiveXObject), not even under
    // another global name, nor a named item.
    bool definesFunction(const QString &name) override;
    Result<Variant> call(const QString &name, std::span<const Variant> args) override;
    using ScriptEngine::call;
    void interrupt() override;
    void clearInterrupt() override;
    bool isInterrupted() const override;
    void close() override;

    // Used by the bridge objects.
    QJSEngine *js() const { return m_js.get(); }
    Variant toVariant(const QJSValue &value);
    QJSValue toScriptValue(const Variant &value);
    // Throws `error` into the running script.
    void throwScriptError(const Error &error);
    // The pending exception of the last script execution as an Error (and
    // clears it); ok when there was none.
    Result<QJSValue> takeResult(const QJSValue &value, const QStringList *stackTrace = nullptr);
    void track(const std::shared_ptr<JsObjectDispatch> &object);
    // A value's text as native code needs it: cycles give the empty text,
    // the length is bounded, and what the script's own toString throws (or
    // an interrupt) comes back as the error.
    Result<QString> textOf(const QJSValue &value) const;
    // Bytes the process may grow by while a script of this engine runs
    // (kDefaultMemoryBudget); past it the script stops with error 7.
    static constexpr std::size_t kDefaultMemoryBudget = std::size_t(1) << 30;
    void setMemoryBudget(std::size_t bytes) { m_memoryBudget = bytes; }
    std::size_t memoryBudget() const { return m_memoryBudget; }
    // Called by the memory watch when the process outgrew the budget.
    void stopForMemory();

    // Calls a script function for native code; anything it throws, Error
    // object or not, comes back as the error.
    Result<QJSValue> callScriptFunction(const QJSValue &function, const QJSValue &self,
                                        std::span<const Variant> args);

private:
    friend class RunningScript;
    Error errorFromException(const QJSValue &exception, const QStringList &stackTrace) const;
    // After an allocation failed inside the engine its state is unknown:
    // the engine is closed and its memory left alone.
    void abandon();

    std::unique_ptr<QJSEngine> m_js;
    HostBridge *m_bridge = nullptr; // owned by m_js
    QJSValue m_wrap;
    QJSValue m_unwrap;
    QJSValue m_makeError;
    QJSValue m_invoke;
    QJSValue m_textOf;
    QJSValue m_isScriptFunction;
    // The global functions before any script ran, and the named items.
    std::vector<QJSValue> m_builtins;
    QStringList m_namedItems;
    std::shared_ptr<JsObjectDispatch> m_global;
    std::vector<std::weak_ptr<JsObjectDispatch>> m_objects;
    std::atomic<bool> m_interrupted{false};
    std::atomic<bool> m_outOfMemory{false};
    std::atomic<std::size_t> m_memoryBudget{kDefaultMemoryBudget};
    int m_running = 0; // nesting of script execution on the engine's thread
    // interrupt() may come from another thread while the owner closes.
    mutable std::mutex m_engineMutex;
    bool m_closed = false;
};

} // namespace lmf::script
