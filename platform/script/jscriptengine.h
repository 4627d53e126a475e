#pragma once

#include "scriptengine.h"

#include <QJSValue>
#include <QPointer>
#include <QString>

#include <atomic>
#include <memory>
#include <vector>

class QJSEngine;

namespace lmf::script {

class HostBridge;
class JsObjectDispatch;

// The JScript engine: QJSEngine with the host objects (dispatch objects as
// case-insensitive proxies, ActiveXObject, VBArray, Enumerator) a JScript
// host script expects.
class JScriptEngine final : public ScriptEngine
{
public:
    JScriptEngine();
    ~JScriptEngine() override;

    QString language() const override;
    void addNamedItem(const QString &name, DispatchPtr object) override;
    Result<void> run(const QString &code, const QString &sourceName = {}) override;
    DispatchPtr globalObject() override;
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

private:
    Error errorFromException(const QJSValue &exception, const QStringList &stackTrace) const;

    std::unique_ptr<QJSEngine> m_js;
    HostBridge *m_bridge = nullptr; // owned by m_js
    QJSValue m_wrap;
    QJSValue m_unwrap;
    QJSValue m_makeError;
    std::shared_ptr<JsObjectDispatch> m_global;
    std::vector<std::weak_ptr<JsObjectDispatch>> m_objects;
    std::atomic<bool> m_interrupted{false};
    bool m_closed = false;
};

} // namespace lmf::script
