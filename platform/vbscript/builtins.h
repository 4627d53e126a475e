// The runtime library's parts and the helpers they share.
#pragma once

#include "interpreter.h"

#include <span>

namespace lmf::vbscript {

// Each part's table of functions, joined by findBuiltin.
std::span<const BuiltinInfo> stringFunctions();
std::span<const BuiltinInfo> numberFunctions();
std::span<const BuiltinInfo> dateFunctions();
std::span<const BuiltinInfo> objectFunctions();

namespace builtin {

inline bool given(Args a, size_t i)
{
    return i < a.size() && !a[i]->isMissing();
}

inline Value plain(const Value &v)
{
    return v.isObject() ? defaultValue(v) : v;
}

inline QString str(Args a, size_t i)
{
    return toStr(plain(*a[i]));
}

inline int32_t lng(Args a, size_t i)
{
    return toLong(plain(*a[i]));
}

inline bool anyNull(Args a, std::initializer_list<size_t> idx)
{
    for (size_t i : idx)
        if (i < a.size() && a[i]->isNull())
            return true;
    return false;
}

inline Qt::CaseSensitivity compareMode(Args a, size_t i)
{
    if (!given(a, i))
        return Qt::CaseSensitive;
    const int32_t m = lng(a, i);
    if (m < 0 || m > 2)
        throwError(ErrInvalidCall);
    return m == 0 ? Qt::CaseSensitive : Qt::CaseInsensitive;
}

inline Value checkedString(QString s)
{
    if (s.size() > kMaxStringLength)
        throwError(ErrOutOfStringSpace);
    return Value::string(std::move(s));
}

// The first argument, which may not be Null.
inline Value notNull(Args a)
{
    if (a[0]->isNull())
        throwError(ErrInvalidNull);
    return plain(*a[0]);
}

} // namespace builtin

} // namespace lmf::vbscript
