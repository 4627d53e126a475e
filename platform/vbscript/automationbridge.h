#pragma once

#include "value.h"

#include "dispatch.h"
#include "variant.h"

namespace lmf::vbscript {

// Values cross to and from the automation layer here. Script objects become
// dispatch objects and native dispatch objects become script objects; each
// unwraps again when it comes back, so identity survives the round trip.
Value fromVariant(const automation::Variant &v);
automation::Variant toVariant(const Value &v);

// Error numbers: the language's run-time numbers (13) travel in the runtime
// facility (0x800A000D); other codes travel as they are.
automation::Error toAutomationError(int number, const QString &description, const QString &source);
int fromAutomationNumber(int32_t number);

// A native dispatch object as script sees it.
class NativeObject final : public Object
{
public:
    explicit NativeObject(automation::DispatchPtr d) : m_d(std::move(d)) {}
    QString typeName() const override;
    int memberId(const QString &name) override;
    Value invoke(int id, Invoke kind, Args args) override;
    bool enumerate(std::vector<Value> &items) override;
    const void *identity() const override { return m_d.get(); }
    const automation::DispatchPtr &dispatch() const { return m_d; }

private:
    automation::DispatchPtr m_d;
};

// A script object (class instance, the global object) as natives see it.
class ScriptDispatch : public automation::Dispatch
{
public:
    explicit ScriptDispatch(Value object) : m_object(std::move(object)) {}
    std::optional<automation::DispId> idOfName(const QString &name) override;
    automation::Result<automation::Variant> invoke(automation::DispId id, automation::InvokeFlags flags,
                                                   std::span<const automation::Variant> args) override;
    QString typeName() const override;
    automation::Result<std::vector<automation::Variant>> enumerate() override;
    const void *identity() const override { return m_object.obj(); }
    Object *object() const { return m_object.obj(); }

protected:
    Value m_object;
};

} // namespace lmf::vbscript
