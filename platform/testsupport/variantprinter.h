#pragma once

// Lets GoogleTest show an automation Variant as its type and value in failure
// messages. For tests that link the automation library.

#include "variant.h"

#include <ostream>

namespace lmf::automation {

inline void PrintTo(const Variant &v, std::ostream *os)
{
    *os << varTypeName(v.type()).toStdString() << " " << v.debugText().toStdString();
}

} // namespace lmf::automation
