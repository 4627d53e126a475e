/*
 * Turns a script function's result into text: it resolves the value first, passes on any failure,
 * then applies JScript's own spelling to booleans and floating point numbers.
 */
#include "resulttext.h"

#include <QJSValue>

namespace lmf::scriptrunner {

using namespace automation;

Result<QString> resultText(const Variant &value, const QString &language)
{
    auto resolved = value.resolved();
    if (!resolved)
        return resolved.error();
    const Variant &v = resolved.value();
    if (language.compare(QLatin1String("JScript"), Qt::CaseInsensitive) == 0) {
        switch (v.type()) {
        case VarType::Bool:
            return v.boolValue() ? QStringLiteral("true") : QStringLiteral("false");
        case VarType::Single:
        case VarType::Double:
            // JavaScript's own number-to-text rules (shortest round trip).
            return QJSValue(v.doubleValue()).toString();
        // Other JScript values, integers included, use the general conversion below.
        default:
            break;
        }
    }
    return v.toString();
}

} // namespace lmf::scriptrunner
