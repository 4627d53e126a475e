#pragma once

#include "interpreter.h"

#include "scriptengine.h"

#include <atomic>
#include <memory>

namespace lmf::vbscript {

// The "VBScript" script engine: our interpreter behind the platform's
// script-engine interface.
class VBScriptEngine final : public script::ScriptEngine
{
public:
    VBScriptEngine();
    ~VBScriptEngine() override;

    QString language() const override { return QStringLiteral("VBScript"); }
    void addNamedItem(const QString &name, automation::DispatchPtr object) override;
    automation::Result<void> run(const QString &code, const QString &sourceName = {}) override;
    script::CompiledScriptPtr compile(const QString &code) override;
    automation::Result<void> runCompiled(const script::CompiledScriptPtr &script, const QString &sourceName = {}) override;
    automation::DispatchPtr globalObject() override;
    automation::Result<automation::Variant> call(const QString &name, std::span<const automation::Variant> args) override;
    using ScriptEngine::call;
    void interrupt() override { m_interrupted.store(true, std::memory_order_relaxed); }
    void clearInterrupt() override { m_interrupted.store(false, std::memory_order_relaxed); }
    bool isInterrupted() const override { return m_interrupted.load(std::memory_order_relaxed); }
    void close() override;

    // MsgBox and InputBox; the host answers them with its own window.
    void setDialogHandler(DialogHandler handler);
    // Bytes the script's arrays and objects may take; past it error 7.
    void setMemoryBudget(std::size_t bytes);

private:
    automation::Error lastError(const QString &sourceName) const;

    std::atomic<bool> m_interrupted{false};
    std::unique_ptr<Interpreter> m_in;
    automation::DispatchPtr m_global;
};

// Registers "VBScript" with the script layer. Call once at startup.
void registerVBScriptEngine();

// The dialog handler engines made through the script layer start with.
void setDefaultDialogHandler(DialogHandler handler);

// The memory budget engines made through the script layer start with
// (kDefaultMemoryBudget unless a host or runner sets another).
void setDefaultMemoryBudget(std::size_t bytes);

} // namespace lmf::vbscript
