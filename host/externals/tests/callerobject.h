#pragma once

#include "dispatch.h"

namespace lmf::externals::testing {

// A native object whose members call page functions while they run: the
// trampoline's test member, shared by the session and page bridge tests.
class Caller final : public automation::TableDispatch
{
public:
    static constexpr const char *kClassId = "{7E57CA11-0000-4000-8000-00000000C411}";

    Caller() : TableDispatch(info()) {}
    static const automation::InterfaceInfo &info()
    {
        using namespace automation;
        static const InterfaceInfo table(
            "ICaller", kClassId,
            {
                method(1, "Each", {param("fn", VarType::Object), param("count", VarType::Int32)}, VarType::Variant,
                       bind<&Caller::each>()),
                method(2, "Keep", {param("fn", VarType::Object)}, VarType::Empty, bind<&Caller::keep>()),
                method(3, "CallKept", {}, VarType::String, bind<&Caller::callKept>()),
            });
        return table;
    }
    // Sums fn(0) ... fn(count-1); the first failure's text instead.
    automation::Variant each(automation::DispatchPtr fn, int32_t count)
    {
        int32_t sum = 0;
        for (int32_t i = 0; i < count; ++i) {
            auto r = fn->callDefault({automation::Variant(i)});
            if (!r.ok())
                return automation::Variant(r.error().description);
            sum += r.value().toInt32().valueOr(0);
        }
        return automation::Variant(sum);
    }
    // Keeps a page function for a later call, after its page may be gone.
    void keep(automation::DispatchPtr fn) { m_kept = fn; }
    QString callKept()
    {
        auto r = m_kept ? m_kept->callDefault({}) : automation::Result<automation::Variant>(automation::Variant());
        return r.ok() ? QStringLiteral("called") : r.error().description;
    }

private:
    automation::DispatchPtr m_kept;
};

} // namespace lmf::externals::testing
