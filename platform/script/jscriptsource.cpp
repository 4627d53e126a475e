/*
 * Rewrites script text before the engine gets it and refuses pattern literals that nest too deep.
 * prepareSource() runs a Lexer over the whole text, whose tokens keep strings, comments and
 * patterns from being mistaken for code. It then pairs the brackets, collects Edits as offsets
 * into the original text, sorts them and splices them in. Whether a slash divides or opens a
 * pattern depends on the tokens before it, so the lexer works strictly from left to right. Text it
 * cannot follow skips the rewriting and gets a cruder depth check.
 */
#include "jscriptsource.h"

#include <algorithm>
#include <vector>

namespace lmf::script {

namespace {

enum class Kind { Name, Number, Text, Template, Pattern, Punct };

struct Token
{
    Kind kind;
    // Offsets count UTF-16 units and end is one past the last. line, below, is where the token
    // starts, even when a template runs over several lines.
    qsizetype start, end;
    int line;
    bool patternAfter = false; // a ")" that closes `if (...)` and the like
};

bool isNameStart(QChar c)
{
    return c.isLetter() || c == u'_' || c == u'$' || c == u'\\';
}

bool isNamePart(QChar c)
{
    return isNameStart(c) || c.isDigit() || c.category() == QChar::Mark_NonSpacing
           || c.category() == QChar::Mark_SpacingCombining || c == QChar(0x200C) || c == QChar(0x200D);
}

bool isLineBreak(QChar c)
{
    return c == u'\n' || c == u'\r' || c == QChar(0x2028) || c == QChar(0x2029);
}

// Words after which a slash starts a pattern rather than a division.
bool keywordBeforeOperand(QStringView word)
{
    // None of these words ends an operand, so in "return /x/" the slash opens a pattern, while
    // after an ordinary name, as in "count / 2", it divides.
    static const char16_t *const words[] = {u"return", u"typeof", u"instanceof", u"in", u"of", u"new", u"delete",
                                            u"void", u"throw", u"case", u"do", u"else", u"yield", u"await"};
    return std::any_of(std::begin(words), std::end(words), [&](const char16_t *w) { return word == QStringView(w); });
}

// The parenthesis after these words is followed by a statement, so "if (a) /x/.test(b)" holds a
// pattern where "(a) / b" is a division.
bool statementHead(QStringView word)
{
    return word == u"if" || word == u"while" || word == u"for" || word == u"with";
}

// The operators, longest first so that the longest match wins.
const char16_t *const kPunctuators[] = {
    u">>>=", u"...", u"===", u"!==", u"**=", u"<<=", u">>=", u">>>", u"&&=", u"||=", u"?\x3f=",
    u"=>", u"==", u"!=", u"<=", u">=", u"&&", u"||", u"?\x3f", u"?.", u"++", u"--", u"+=", u"-=", u"*=",
    u"/=", u"%=", u"&=", u"|=", u"^=", u"<<", u">>", u"**",
};

bool isAssignment(QStringView op)
{
    if (op == u"=")
        return true;
    if (op.size() < 2 || !op.endsWith(u'=') || op == u"==" || op == u"===" || op == u"!=" || op == u"!==" || op == u"<="
        || op == u">=")
        return false;
    return true;
}

// Position, line and bracket stacks are not reset, so an object serves a single run(); tokens() is
// complete once that has returned true.
class Lexer
{
public:
    explicit Lexer(const QString &code) : m_code(code) {}

    // False when the text is not something the lexer follows (an open
    // string or comment): the engine then reports it.
    bool run()
    {
        const qsizetype n = m_code.size();
        while (m_pos < n) {
            const QChar c = m_code[m_pos];
            if (isLineBreak(c)) {
                newline();
                continue;
            }
            if (c.isSpace() || c == QChar(0xFEFF)) {
                ++m_pos;
                continue;
            }
            if (c == u'/' && peek(1) == u'/') {
                while (m_pos < n && !isLineBreak(m_code[m_pos]))
                    ++m_pos;
                continue;
            }
            if (c == u'/' && peek(1) == u'*') {
                m_pos += 2;
                while (m_pos < n && !(m_code[m_pos] == u'*' && peek(1) == u'/')) {
                    if (isLineBreak(m_code[m_pos]))
                        newline();
                    else
                        ++m_pos;
                }
                if (m_pos >= n)
                    return false;
                m_pos += 2;
                continue;
            }
            const qsizetype start = m_pos;
            // Taken before scanning, since a template or a continued string can move m_line on
            // before the token is pushed.
            const int line = m_line;
            if (isNameStart(c)) {
                while (m_pos < n && isNamePart(m_code[m_pos]))
                    ++m_pos;
                push(Kind::Name, start, line);
            } else if (c.isDigit() || (c == u'.' && peek(1).isDigit())) {
                // A sign belongs to the number when it follows an exponent letter: "1e+5" is one
                // token, "1+5" three.
                while (m_pos < n && (m_code[m_pos].isLetterOrNumber() || m_code[m_pos] == u'.' || m_code[m_pos] == u'_'
                                     || ((m_code[m_pos] == u'+' || m_code[m_pos] == u'-')
                                         && (m_code[m_pos - 1] == u'e' || m_code[m_pos - 1] == u'E'))))
                    ++m_pos;
                push(Kind::Number, start, line);
            } else if (c == u'"' || c == u'\'') {
                if (!quoted(c))
                    return false;
                push(Kind::Text, start, line);
            } else if (c == u'`') {
                ++m_pos;
                if (!templateRest())
                    return false;
                push(Kind::Template, start, line);
            } else if (c == u'}' && !m_braces.empty() && m_braces.back()) {
                // The end of a template's substitution: the template goes on.
                m_braces.pop_back();
                // The entry is popped before templateRest() runs, because that call may push a new
                // one for the next "${".
                ++m_pos;
                if (!templateRest())
                    return false;
                push(Kind::Template, start, line);
            } else if (c == u'/' && patternAllowed()) {
                if (!pattern())
                    return false;
                push(Kind::Pattern, start, line);
            } else {
                qsizetype length = 1;
                for (const char16_t *p : kPunctuators) {
                    const QStringView op(p);
                    if (QStringView(m_code).mid(m_pos, op.size()) == op) {
                        length = op.size();
                        break;
                    }
                }
                // Plain braces are stacked as well, so that the "}" of an object literal inside a
                // substitution is not taken for the end of it. In "`a${ {b:1} }c`" the first "}"
                // pops false and the second finds true, which resumes the template.
                if (c == u'{')
                    m_braces.push_back(false);
                else if (c == u'}' && !m_braces.empty())
                    m_braces.pop_back();
                m_pos += length;
                push(Kind::Punct, start, line);
                if (length == 1 && c == u'(') {
                    const size_t at = m_tokens.size() - 1;
                    m_parens.push_back(at > 0 && m_tokens[at - 1].kind == Kind::Name
                                       && statementHead(text(m_tokens[at - 1])));
                } else if (length == 1 && c == u')' && !m_parens.empty()) {
                    m_tokens.back().patternAfter = m_parens.back();
                    m_parens.pop_back();
                }
            }
        }
        return true;
    }

    const std::vector<Token> &tokens() const { return m_tokens; }

private:
    // Past the end this gives a null character, which matches none of the callers' tests, so they
    // need no bounds check.
    QChar peek(qsizetype ahead) const
    {
        return m_pos + ahead < m_code.size() ? m_code[m_pos + ahead] : QChar();
    }

    void newline()
    {
        if (m_code[m_pos] == u'\r' && peek(1) == u'\n')
            ++m_pos;
        ++m_pos;
        ++m_line;
    }

    void push(Kind kind, qsizetype start, int line) { m_tokens.push_back({kind, start, m_pos, line}); }

    QStringView text(const Token &t) const { return QStringView(m_code).mid(t.start, t.end - t.start); }

    // After a complete operand a slash divides, as in "2 / x", "b[0] / x" or "i++ / x"; at the
    // start of the text or after an operator such as "=" it opens a pattern.
    bool patternAllowed() const
    {
        if (m_tokens.empty())
            return true;
        const Token &last = m_tokens.back();
        switch (last.kind) {
        case Kind::Number:
        case Kind::Text:
        case Kind::Template:
        case Kind::Pattern:
            return false;
        case Kind::Name:
            return keywordBeforeOperand(text(last));
        case Kind::Punct: {
            const QStringView op = text(last);
            if (op == u")")
                return last.patternAfter;
            return op != u"]" && op != u"++" && op != u"--";
        }
        }
        return true;
    }

    bool quoted(QChar quote)
    {
        ++m_pos;
        while (m_pos < m_code.size()) {
            const QChar c = m_code[m_pos];
            if (c == quote) {
                ++m_pos;
                return true;
            }
            if (c == u'\\') {
                ++m_pos;
                // A backslash before a line break continues the string. newline() takes CR LF as a
                // pair; stepping over one character would leave the LF, which reads as an unclosed
                // string.
                if (m_pos < m_code.size() && isLineBreak(m_code[m_pos]))
                    newline();
                else
                    ++m_pos;
                continue;
            }
            if (isLineBreak(c))
                return false;
            ++m_pos;
        }
        return false;
    }

    // After "`" or the "}" of a substitution: up to the closing "`" or the
    // next "${".
    bool templateRest()
    {
        while (m_pos < m_code.size()) {
            const QChar c = m_code[m_pos];
            if (c == u'`') {
                ++m_pos;
                return true;
            }
            if (c == u'\\') {
                // Skips the escaped character too, so "\`" and "\${" stay text. This may pass the
                // end of the text, which ends the loop.
                m_pos += 2;
                continue;
            }
            if (c == u'$' && peek(1) == u'{') {
                m_pos += 2;
                m_braces.push_back(true);
                return true;
            }
            if (isLineBreak(c))
                newline();
            else
                ++m_pos;
        }
        return false;
    }

    bool pattern()
    {
        ++m_pos;
        bool inClass = false;
        while (m_pos < m_code.size()) {
            const QChar c = m_code[m_pos];
            if (isLineBreak(c))
                return false;
            if (c == u'\\') {
                m_pos += 2;
                continue;
            }
            // Inside a class a slash is an ordinary character: "/[/]/" is one pattern.
            if (c == u'[')
                inClass = true;
            else if (c == u']')
                inClass = false;
            else if (c == u'/' && !inClass) {
                ++m_pos;
                while (m_pos < m_code.size() && isNamePart(m_code[m_pos]))
                    ++m_pos;
                return true;
            }
            ++m_pos;
        }
        return false;
    }

    const QString &m_code;
    qsizetype m_pos = 0;
    int m_line = 1;
    std::vector<Token> m_tokens;
    std::vector<bool> m_braces; // open "{": true for a template's "${"
    std::vector<bool> m_parens; // open "(": true after if, while, for, with
};

// How deep the groups of a pattern literal nest.
int patternDepth(QStringView pattern)
{
    // Escaped parentheses and those in a class open no group: "/\((a)[(]/" gives 1, "/((a)(b))/"
    // gives 2.
    int depth = 0, deepest = 0;
    bool inClass = false;
    for (qsizetype i = 1; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == u'\\')
            ++i;
        else if (c == u'[')
            inClass = true;
        else if (c == u']')
            inClass = false;
        else if (!inClass && c == u'(')
            deepest = std::max(deepest, ++depth);
        else if (!inClass && c == u')')
            --depth;
    }
    return deepest;
}

automation::Error tooDeep(int line)
{
    automation::Error e;
    e.number = int32_t(0x800A1399); // 5017 "Syntax error in regular expression"
    e.description = QStringLiteral("Regular expression nested too deeply");
    e.source = QStringLiteral("JScript compilation error");
    e.line = line;
    return e;
}

struct Edit
{
    qsizetype start, end; // replaced range (empty for an insertion)
    QString text;
};

} // namespace

automation::Result<QString> prepareSource(const QString &code)
{
    Lexer lexer(code);
    if (!lexer.run()) {
        // Text the lexer cannot follow goes to the engine as it is, which
        // reports it; in case the engine reads it otherwise, no group in it
        // may nest deeper than a pattern may.
        int depth = 0;
        for (qsizetype i = 0; i < code.size(); ++i) {
            if (code[i] == u'\\')
                ++i;
            else if (code[i] == u'(' && ++depth > kMaxPatternDepth)
                return tooDeep(1);
            else if (code[i] == u')')
                --depth;
        }
        return code;
    }
    const std::vector<Token> &tokens = lexer.tokens();
    auto text = [&](size_t i) { return QStringView(code).mid(tokens[i].start, tokens[i].end - tokens[i].start); };
    // An index past the last token is simply no match, so the tests below can look ahead freely;
    // text() has no such check.
    auto isPunct = [&](size_t i, QStringView op) { return i < tokens.size() && tokens[i].kind == Kind::Punct && text(i) == op; };

    // The closing bracket of each opening one.
    std::vector<size_t> closing(tokens.size(), 0);
    // A closing bracket has a higher index than its opener, so a 0 left in closing marks an
    // unmatched one. The "${" and "}" of a template lie inside Template tokens and take no part.
    std::vector<size_t> open;
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i].kind != Kind::Punct)
            continue;
        const QStringView t = text(i);
        if (t == u"(" || t == u"[" || t == u"{") {
            open.push_back(i);
        } else if ((t == u")" || t == u"]" || t == u"}") && !open.empty()) {
            closing[open.back()] = i;
            open.pop_back();
        }
    }

    std::vector<Edit> edits;
    for (size_t i = 0; i < tokens.size(); ++i) {
        const Token &t = tokens[i];
        if (t.kind == Kind::Pattern && patternDepth(text(i)) > kMaxPatternDepth)
            return tooDeep(t.line);
        // X.Name(args) = v
        if (isPunct(i, u".") && i + 2 < tokens.size() && tokens[i + 1].kind == Kind::Name && isPunct(i + 2, u"(")
            && closing[i + 2] > i + 2) {
            // For "d.Item(k) += 1" the first edit replaces ".Item" and the second adds ".value"
            // behind the ")", giving "d["#lmf-put"]("Item")(k).value += 1". A comparison such as
            // "d.Item(k) == 1" stays as it is.
            const size_t close = closing[i + 2];
            if (close + 1 < tokens.size() && tokens[close + 1].kind == Kind::Punct && isAssignment(text(close + 1))) {
                edits.push_back({t.start, tokens[i + 1].end,
                                 QStringLiteral("[\"%1\"](\"%2\")").arg(QStringView(kPutKey), text(i + 1))});
                edits.push_back({tokens[close].end, tokens[close].end, QStringLiteral(".value")});
            }
        }
        // eval(...), a direct call (not a member, a declaration or a method
        // definition).
        if (t.kind == Kind::Name && text(i) == u"eval" && isPunct(i + 1, u"(") && closing[i + 1] > i + 1
            && !(i > 0 && (isPunct(i - 1, u".") || isPunct(i - 1, u"?.")
                           || (tokens[i - 1].kind == Kind::Name && text(i - 1) == u"function")))
            && !isPunct(closing[i + 1] + 1, u"{")) {
            // Two insertions wrap the argument: "eval(s)" becomes "eval(__lmf_evalText(s))". The
            // callee is still the name eval, which keeps the call direct.
            edits.push_back({tokens[i + 1].end, tokens[i + 1].end, QStringView(kEvalTextFunction).toString() + u'('});
            edits.push_back({tokens[closing[i + 1]].start, tokens[closing[i + 1]].start, QStringLiteral(")")});
        }
    }
    if (edits.empty())
        return code;
    // Nested calls yield edits out of order: an outer one records the spot behind its ")" before
    // the inner ones are found. The sort must be stable, because in "eval()" both insertions share
    // one offset and the opening text has to stay first.
    std::stable_sort(edits.begin(), edits.end(), [](const Edit &a, const Edit &b) { return a.start < b.start; });
    QString out;
    out.reserve(code.size() + qsizetype(edits.size()) * 24);
    qsizetype at = 0;
    // Copies the untouched text up to each edit, then its replacement. The ranges do not overlap,
    // so with ascending starts the length given to mid() is not negative.
    for (const Edit &e : edits) {
        out += QStringView(code).mid(at, e.start - at);
        out += e.text;
        at = e.end;
    }
    out += QStringView(code).mid(at);
    return out;
}

} // namespace lmf::script
