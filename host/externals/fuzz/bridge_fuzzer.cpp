// Feeds the page bridge's host side a run of requests as a page would send
// them (whole, in pieces, one way), against a harmless root object whose
// members hand out objects and call page functions back. Only crashes and
// sanitizer reports count.
//
// Input: requests separated by 0x1E; one starting with '!' goes one way.
#include "bridgesession.h"

#include "dispatch.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>

using namespace lmf::automation;
using lmf::externals::BridgeSession;

namespace {

// Members of every kind the bridge tells apart: a property, a method, one
// that hands out a new object, one that calls a page function while it runs.
class Root final : public TableDispatch
{
public:
    Root() : TableDispatch(info()) {}
    static const InterfaceInfo &info()
    {
        static const InterfaceInfo table(
            "IFuzzRoot", "{F022B41D-0000-4000-8000-00000000F022}",
            {
                propGet(1, "Value", {}, VarType::Variant, bind<&Root::value>()),
                propPut(1, "Value", {param("v", VarType::Variant)}, bind<&Root::setValue>()),
                method(2, "Echo", {param("v", VarType::Variant)}, VarType::Variant, bind<&Root::echo>()),
                method(3, "Child", {}, VarType::Object, bind<&Root::child>()),
                method(4, "Each", {param("fn", VarType::Object), param("count", VarType::Int32)}, VarType::Variant,
                       bind<&Root::each>()),
                propGet(5, "Item", {param("i", VarType::Int32)}, VarType::Int32, bind<&Root::item>()),
            });
        return table;
    }
    Variant value() { return m_value; }
    void setValue(Variant v) { m_value = std::move(v); }
    Variant echo(Variant v) { return v; }
    DispatchPtr child() { return std::make_shared<Root>(); }
    Variant each(DispatchPtr fn, int32_t count)
    {
        int32_t sum = 0;
        for (int32_t i = 0; i < count && i < 4 && fn; ++i) {
            auto r = fn->callDefault({Variant(i)});
            if (!r.ok())
                return Variant(r.error().description);
            sum += r.value().toInt32().valueOr(0);
        }
        return Variant(sum);
    }
    int32_t item(int32_t i) { return i; }

private:
    Variant m_value;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString input = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    BridgeSession session(std::make_shared<Root>());
    for (const QString &request : input.split(QChar(0x1E))) {
        if (request.startsWith(QLatin1Char('!')))
            session.post(request.mid(1));
        else
            (void)session.handle(request);
    }
    session.reset();
    return 0;
}
