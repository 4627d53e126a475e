#pragma once

#include "value.h"

#include <QRegularExpression>

namespace lmf::vbscript {

// The RegExp object ("New RegExp", "VBScript.RegExp") with its Matches,
// Match and SubMatches. Matching is done by QRegularExpression (PCRE2); the
// few places where the language's dialect differs from PCRE's are rewritten
// in the pattern first (see translatePattern).
class RegExpObject final : public Object
{
public:
    QString typeName() const override { return QStringLiteral("IRegExp2"); }
    int memberId(const QString &name) override;
    Value invoke(int id, Invoke kind, Args args) override;

private:
    const QRegularExpression &compiled();

    QString m_pattern;
    bool m_ignoreCase = false;
    bool m_global = false;
    bool m_multiline = false;
    QRegularExpression m_re;
    bool m_dirty = true;
};

// The language's pattern as PCRE reads it: "$" without Multiline matches only
// at the very end, "\uXXXX" names a character.
QString translatePattern(const QString &pattern, bool multiline);

// Expands "$1".."$99", "$&", "$`", "$'" and "$$" in a replacement text.
QString expandReplacement(const QString &replacement, const QRegularExpressionMatch &m, const QString &subject);

} // namespace lmf::vbscript
