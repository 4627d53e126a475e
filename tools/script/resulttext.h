#pragma once

#include "error.h"
#include "variant.h"

#include <QString>

namespace lmf::scriptrunner {

// A function's result as the runner prints it, in the language's own words:
// VBScript's text conversion ("True", 15 significant digits, the short date
// form), or for JScript its booleans ("true"/"false") and numbers ("0.1",
// "1e+21", "NaN"). Empty gives the empty text; objects give their default
// value. Null and arrays have no text (errors 94 and 13), as for the host,
// whose call then fails.
automation::Result<QString> resultText(const automation::Variant &value, const QString &language);

} // namespace lmf::scriptrunner
