#pragma once

#include "error.h"

#include <QString>

namespace lmf::script {

// Deepest group nesting a pattern may have: the engine compiles patterns by
// recursion in native code, which a pattern some ten thousand groups deep
// overruns.
inline constexpr int kMaxPatternDepth = 1000;

// The global function the prepared text calls with the argument of each
// direct `eval`, and the key whose member gives a reference to a
// parameterised property (see prepareSource).
inline constexpr char16_t kEvalTextFunction[] = u"__lmf_evalText";
inline constexpr char16_t kPutKey[] = u"#lmf-put";

// Turns JScript text into the text the engine is given, line for line:
//  - a pattern literal nested deeper than kMaxPatternDepth is refused
//    (before the engine compiles it);
//  - `X.Name(args) = v` (or `+=` and the like), which JScript allows for an
//    automation object's parameterised property such as a Dictionary's
//    Item, becomes `X["#lmf-put"]("Name")(args).value = v`, a reference
//    whose `value` reads and writes the property with those arguments;
//  - the argument of each direct `eval(...)` passes through
//    __lmf_evalText, which prepares the text eval compiles in the same way
//    (a direct eval stays direct: it still sees the caller's variables).
// Nothing else changes; text the engine would refuse is handed on as it is
// so that the engine reports it.
automation::Result<QString> prepareSource(const QString &code);

} // namespace lmf::script
