#pragma once

#include "dispatch.h"

namespace lmf::scriptingruntime {

// A table dispatch with the script engines' collection shortcut:
// folder.Files("a.txt") reads the parameterless property Files and hands
// the arguments to the default member (Item) of the collection it gives.
class RuntimeDispatch : public automation::TableDispatch
{
public:
    using TableDispatch::TableDispatch;

    automation::Result<automation::Variant> invoke(automation::DispId id, automation::InvokeFlags flags,
                                                   std::span<const automation::Variant> args) override
    {
        const automation::InterfaceInfo *info = interfaceInfo();
        if (!args.empty() && (flags & automation::PropertyGet) && !(flags & automation::PropertyPut)) {
            const automation::MemberInfo *get = info->find(id, automation::PropertyGet);
            if (get && get->params.empty() && !info->find(id, automation::Method)) {
                auto value = TableDispatch::invoke(id, automation::PropertyGet, {});
                if (!value)
                    return value;
                if (!value.value().isObject() || !value.value().objectValue())
                    return automation::Error::vb(automation::err::WrongArguments);
                automation::DispatchPtr collection = value.value().objectValue();
                return collection->invoke(automation::DispIdValue, flags, args);
            }
        }
        return TableDispatch::invoke(id, flags, args);
    }
};

} // namespace lmf::scriptingruntime
