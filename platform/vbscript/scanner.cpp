/*
 * Turns script source into tokens, one for each call of next(), without building a token list. A
 * call skips blanks and line continuations, stamps the position, then picks a branch by the first
 * character; number() and radixNumber() finish the token they are handed. The kind of the token
 * before is kept in m_last, because a dot or a word reads differently depending on what precedes
 * it, so a branch that returns a token must set it. Bad input leaves through fail() as a
 * CompileError. Keywords come out as identifiers with kw filled in, and isReserved() tells which
 * of them can't be used as names.
 */
#include "scanner.h"

#include "errors.h"

#include <QHash>

#include <cmath>

namespace lmf::vbscript {

Kw keywordOf(const QString &word)
{
    // Built once, on the first call. The keys must be lower case, since the lookup lowers the word
    // before searching; a key with a capital would never be found.
    static const QHash<QString, Kw> words = {
        {QStringLiteral("and"), Kw::And}, {QStringLiteral("byref"), Kw::ByRef}, {QStringLiteral("byval"), Kw::ByVal},
        {QStringLiteral("call"), Kw::Call}, {QStringLiteral("case"), Kw::Case}, {QStringLiteral("class"), Kw::Class},
        {QStringLiteral("const"), Kw::Const}, {QStringLiteral("default"), Kw::Default}, {QStringLiteral("dim"), Kw::Dim},
        {QStringLiteral("do"), Kw::Do}, {QStringLiteral("each"), Kw::Each}, {QStringLiteral("else"), Kw::Else},
        {QStringLiteral("elseif"), Kw::ElseIf}, {QStringLiteral("empty"), Kw::Empty}, {QStringLiteral("end"), Kw::End},
        {QStringLiteral("eqv"), Kw::Eqv}, {QStringLiteral("erase"), Kw::Erase}, {QStringLiteral("error"), Kw::Error},
        {QStringLiteral("exit"), Kw::Exit}, {QStringLiteral("explicit"), Kw::Explicit}, {QStringLiteral("false"), Kw::False},
        {QStringLiteral("for"), Kw::For}, {QStringLiteral("function"), Kw::Function}, {QStringLiteral("get"), Kw::Get},
        {QStringLiteral("goto"), Kw::GoTo}, {QStringLiteral("if"), Kw::If}, {QStringLiteral("imp"), Kw::Imp},
        {QStringLiteral("in"), Kw::In}, {QStringLiteral("is"), Kw::Is}, {QStringLiteral("let"), Kw::Let},
        {QStringLiteral("loop"), Kw::Loop}, {QStringLiteral("me"), Kw::Me}, {QStringLiteral("mod"), Kw::Mod},
        {QStringLiteral("new"), Kw::New}, {QStringLiteral("next"), Kw::Next}, {QStringLiteral("not"), Kw::Not},
        {QStringLiteral("nothing"), Kw::Nothing}, {QStringLiteral("null"), Kw::Null}, {QStringLiteral("on"), Kw::On},
        {QStringLiteral("option"), Kw::Option}, {QStringLiteral("or"), Kw::Or}, {QStringLiteral("preserve"), Kw::Preserve},
        {QStringLiteral("private"), Kw::Private}, {QStringLiteral("property"), Kw::Property},
        {QStringLiteral("public"), Kw::Public}, {QStringLiteral("redim"), Kw::ReDim}, {QStringLiteral("resume"), Kw::Resume},
        {QStringLiteral("select"), Kw::Select}, {QStringLiteral("set"), Kw::Set}, {QStringLiteral("step"), Kw::Step},
        {QStringLiteral("sub"), Kw::Sub}, {QStringLiteral("then"), Kw::Then}, {QStringLiteral("to"), Kw::To},
        {QStringLiteral("true"), Kw::True}, {QStringLiteral("until"), Kw::Until}, {QStringLiteral("wend"), Kw::Wend},
        {QStringLiteral("while"), Kw::While}, {QStringLiteral("with"), Kw::With}, {QStringLiteral("xor"), Kw::Xor},
    };
    return words.value(word.toLower(), Kw::None);
}

bool isReserved(Kw kw)
{
    // The words listed here have a meaning only in certain places, so a script may still use them
    // as names. A newly added Kw counts as reserved until it is listed.
    switch (kw) {
    case Kw::None: case Kw::Default: case Kw::Error: case Kw::Explicit: case Kw::Get: case Kw::Let:
    case Kw::Property: case Kw::Step: case Kw::Preserve: case Kw::Resume:
        return false;
    default:
        return true;
    }
}

// The scanner keeps a reference to the source, not a copy, so the string must outlive it.
// firstLine is the number given to the first line, which lets positions count from somewhere other
// than 1.
Scanner::Scanner(const QString &source, int firstLine) : m_src(source), m_line(firstLine)
{
    if (source.size() > kMaxSourceLength)
        throw CompileError{ErrOutOfMemory, firstLine, 1};
}

void Scanner::fail(int number) const
{
    // The column is counted from 1 at the current read position, not at the start of the token. An
    // unterminated string, for example, is reported at the line end where the scan stopped.
    throw CompileError{number, m_line, int(m_pos - m_lineStart) + 1};
}

static bool isIdentStart(QChar c)
{
    // Digits and "_" may only follow the first letter.
    return c.isLetter();
}

static bool isIdentChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

static bool isHexDigit(QChar c)
{
    // Compares code units so that only ASCII digits and letters count; QChar's own digit test also
    // accepts digits of other scripts.
    const char16_t u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
}

void Scanner::skipBlanks(bool &sawSpace)
{
    // Loops because more blanks, or a further continuation, may follow the one just skipped.
    for (;;) {
        const QChar c = peek();
        // A no-break space and a byte order mark count as blanks too, so neither ends up as an
        // invalid character.
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QChar(0xA0) || c == QChar(0xFEFF)) {
            ++m_pos;
            sawSpace = true;
            continue;
        }
        if (c == QLatin1Char('_')) {
            // A line continuation: "_" then only blanks up to the line end.
            qsizetype p = m_pos + 1;
            while (p < m_src.size() && (m_src[p] == QLatin1Char(' ') || m_src[p] == QLatin1Char('\t')))
                ++p;
            // If something else follows the "_", or the text ends, nothing is consumed. next()
            // then meets the "_" itself and fails with ErrInvalidCharacter, as no token starts
            // with it.
            if (p < m_src.size() && (m_src[p] == QLatin1Char('\n') || m_src[p] == QLatin1Char('\r'))) {
                // CR LF is one line break; without this step the LF would come out as a Newline
                // token and end the statement.
                if (m_src[p] == QLatin1Char('\r') && p + 1 < m_src.size() && m_src[p + 1] == QLatin1Char('\n'))
                    ++p;
                m_pos = p + 1;
                // No Newline token is made, but the line count still moves on, so later tokens
                // carry their real line and column.
                ++m_line;
                m_lineStart = m_pos;
                sawSpace = true;
                m_continued = true;
                continue;
            }
        }
        return;
    }
}

Token Scanner::next()
{
    Token t;
    bool space = false;
    m_continued = false;
    skipBlanks(space);
    t.spaceBefore = space;
    t.afterContinuation = m_continued;
    // Taken after the blanks are skipped, so the position is that of the token's first character.
    t.line = m_line;
    t.column = int(m_pos - m_lineStart) + 1;
    // The position stays at the end, so further calls keep returning End.
    if (m_pos >= m_src.size()) {
        t.kind = Tok::End;
        m_last = t.kind;
        return t;
    }
    const QChar c = peek();
    // Consumes one character. For a two-character operator the caller steps over the first one
    // beforehand.
    auto single = [&](Tok k) {
        ++m_pos;
        t.kind = k;
        m_last = k;
        return t;
    };
    // The token's line was stamped before the count goes up, so a Newline belongs to the line it
    // ends.
    if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
        if (c == QLatin1Char('\r') && peek(1) == QLatin1Char('\n'))
            ++m_pos;
        ++m_pos;
        t.kind = Tok::Newline;
        ++m_line;
        m_lineStart = m_pos;
        m_last = t.kind;
        return t;
    }
    // Stops in front of the line break, so the nested call returns the Newline, or End, and the
    // comment still ends its statement.
    if (c == QLatin1Char('\'')) {
        while (m_pos < m_src.size() && m_src[m_pos] != QLatin1Char('\n') && m_src[m_pos] != QLatin1Char('\r'))
            ++m_pos;
        return next();
    }
    if (isIdentStart(c)) {
        const qsizetype start = m_pos;
        while (m_pos < m_src.size() && isIdentChar(m_src[m_pos]))
            ++m_pos;
        if (m_pos - start > kMaxIdentifierLength)
            fail(ErrIdentifierTooLong);
        t.text = m_src.mid(start, m_pos - start);
        // After a dot the word names a member, never a keyword or comment.
        t.kw = m_last == Tok::Dot ? Kw::None : keywordOf(t.text);
        // "Rem" is a comment only as a whole word: "remark" is an ordinary name, since the full
        // word was read first. The rest of the line is dropped as for an apostrophe.
        if (m_last != Tok::Dot && t.text.compare(QLatin1String("rem"), Qt::CaseInsensitive) == 0) {
            while (m_pos < m_src.size() && m_src[m_pos] != QLatin1Char('\n') && m_src[m_pos] != QLatin1Char('\r'))
                ++m_pos;
            return next();
        }
        t.kind = Tok::Identifier;
        m_last = t.kind;
        return t;
    }
    if (c == QLatin1Char('[')) {
        // [any name] names an identifier that is not a valid word.
        const qsizetype start = ++m_pos;
        while (m_pos < m_src.size() && m_src[m_pos] != QLatin1Char(']') && m_src[m_pos] != QLatin1Char('\n'))
            ++m_pos;
        // peek() gives a null character past the end, so a bracket left open at the end of the
        // text fails here as well.
        if (peek() != QLatin1Char(']'))
            fail(ErrInvalidCharacter);
        if (m_pos - start > kMaxIdentifierLength)
            fail(ErrIdentifierTooLong);
        // kw stays None, so [end] is a plain name and not the keyword.
        t.text = m_src.mid(start, m_pos - start);
        ++m_pos;
        t.kind = Tok::Identifier;
        m_last = t.kind;
        return t;
    }
    if (c.isDigit() && c.unicode() < 128)
        return number(t);
    // ".5" is a number, but in "a.5" or "f().5" the dot directly follows a name or a closing
    // parenthesis and stays a Dot. With a space, as in "a .5", the name no longer prevents a
    // number.
    if (c == QLatin1Char('.') && peek(1).isDigit() && peek(1).unicode() < 128
        && !(m_last == Tok::Identifier && !space) && m_last != Tok::RParen)
        return number(t);
    if (c == QLatin1Char('"')) {
        ++m_pos;
        QString s;
        for (;;) {
            if (m_pos >= m_src.size() || m_src[m_pos] == QLatin1Char('\n') || m_src[m_pos] == QLatin1Char('\r'))
                fail(ErrUnterminatedString);
            if (m_src[m_pos] == QLatin1Char('"')) {
                // A doubled quote stands for one quote inside the string: "a""b" has the contents
                // a"b.
                if (peek(1) == QLatin1Char('"')) {
                    s += QLatin1Char('"');
                    m_pos += 2;
                    continue;
                }
                ++m_pos;
                break;
            }
            s += m_src[m_pos++];
        }
        t.kind = Tok::String;
        t.text = std::move(s);
        m_last = t.kind;
        return t;
    }
    if (c == QLatin1Char('#')) {
        const qsizetype start = ++m_pos;
        while (m_pos < m_src.size() && m_src[m_pos] != QLatin1Char('#') && m_src[m_pos] != QLatin1Char('\n'))
            ++m_pos;
        // The closing "#" must come before the line feed; only the text between the marks goes to
        // parseDate().
        if (peek() != QLatin1Char('#'))
            fail(ErrSyntax);
        double serial = 0;
        if (!parseDate(m_src.mid(start, m_pos - start), serial))
            fail(ErrSyntax);
        ++m_pos;
        t.kind = Tok::Date;
        t.value = Value::date(serial);
        m_last = t.kind;
        return t;
    }
    if (c == QLatin1Char('&')) {
        const QChar k = peek(1).toLower();
        // "&h" only starts a number when a hex digit follows: "x" &hi is a concatenation.
        if (k == QLatin1Char('h') && isHexDigit(peek(2))) {
            m_pos += 2;
            return radixNumber(t, 16);
        }
        // An octal digit must follow, so "&o9" gives an Amp and then the name o9.
        if (k == QLatin1Char('o') && peek(2) >= QLatin1Char('0') && peek(2) <= QLatin1Char('7')) {
            m_pos += 2;
            return radixNumber(t, 8);
        }
        return single(Tok::Amp);
    }
    switch (c.unicode()) {
    case ':': return single(Tok::Colon);
    case '+': return single(Tok::Plus);
    case '-': return single(Tok::Minus);
    case '*': return single(Tok::Star);
    case '/': return single(Tok::Slash);
    case '\\': return single(Tok::Backslash);
    case '^': return single(Tok::Caret);
    case '=':
        // "=>" and "=<" are the same as ">=" and "<=".
        if (peek(1) == QLatin1Char('>')) { ++m_pos; return single(Tok::Ge); }
        if (peek(1) == QLatin1Char('<')) { ++m_pos; return single(Tok::Le); }
        return single(Tok::Eq);
    case '(': return single(Tok::LParen);
    case ')': return single(Tok::RParen);
    case ',': return single(Tok::Comma);
    case '.': return single(Tok::Dot);
    case '<':
        if (peek(1) == QLatin1Char('>')) { ++m_pos; return single(Tok::Ne); }
        if (peek(1) == QLatin1Char('=')) { ++m_pos; return single(Tok::Le); }
        return single(Tok::Lt);
    case '>':
        if (peek(1) == QLatin1Char('=')) { ++m_pos; return single(Tok::Ge); }
        if (peek(1) == QLatin1Char('<')) { ++m_pos; return single(Tok::Ne); }
        return single(Tok::Gt);
    default:
        break;
    }
    // fail() does not return, so no token is needed after it.
    fail(ErrInvalidCharacter);
}

// Expects the position on the first digit, past "&h" or "&o", and a token already stamped with its
// position.
Token Scanner::radixNumber(Token t, int radix)
{
    // The digits of the radix only, so "&h01or&h02" reads as 1 Or 2. Up to
    // four hex digits give an Integer (&hFFFF is -1), more a Long; a "&"
    // suffix makes a Long (&hFFFF& is 65535).
    uint64_t v = 0;
    int digits = 0;
    for (;;) {
        const QChar c = peek();
        int d = -1;
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            d = c.unicode() - '0';
        else if (radix == 16 && c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f'))
            d = c.toLower().unicode() - 'a' + 10;
        if (d < 0 || d >= radix)
            break;
        // Checking after each digit keeps v within 32 bits before the next step, so the 64-bit
        // product can't wrap.
        v = v * uint64_t(radix) + uint64_t(d);
        if (v > 0xFFFFFFFFull)
            fail(ErrOverflow);
        ++digits;
        ++m_pos;
    }
    if (digits == 0)
        fail(ErrInvalidNumber);
    bool isLong = false;
    // An "&" touching the digits is always taken as the suffix; with a space before it, it is left
    // to be read as an operator.
    if (peek() == QLatin1Char('&')) {   // type suffix
        ++m_pos;
        isLong = true;
    }
    if (isIdentChar(peek()) && !isKeywordStart())
        fail(ErrExpectedEndOfStatement);
    t.kind = Tok::Number;
    // The value decides, not the number of digits: &h8000 becomes -32768 and &h10000 the Long
    // 65536. For a Long the 32 bits are reinterpreted, so &hFFFFFFFF is -1.
    if (!isLong && v <= 0xFFFF)
        t.value = Value::integer(int16_t(uint16_t(v)));
    else
        t.value = Value::longValue(int32_t(uint32_t(v)));
    m_last = t.kind;
    return t;
}

bool Scanner::isKeywordStart() const
{
    // "&h01or&h02": an operator word may follow a number directly.
    qsizetype p = m_pos;
    // Takes the whole run of identifier characters, so "or" matches but "orx" does not. Nothing is
    // consumed; next() reads the word later.
    while (p < m_src.size() && isIdentChar(m_src[p]))
        ++p;
    const Kw kw = keywordOf(m_src.mid(m_pos, p - m_pos));
    return kw == Kw::Or || kw == Kw::And || kw == Kw::Xor || kw == Kw::Mod || kw == Kw::Eqv || kw == Kw::Imp
           || kw == Kw::Is || kw == Kw::To || kw == Kw::Step || kw == Kw::Then;
}

// Starts on a digit or on the dot of a number such as ".5". The token arrives with its position
// filled in.
Token Scanner::number(Token t)
{
    const qsizetype start = m_pos;
    bool real = false;
    while (peek().isDigit() && peek().unicode() < 128)
        ++m_pos;
    if (peek() == QLatin1Char('.')) {
        real = true;
        ++m_pos;
        while (peek().isDigit() && peek().unicode() < 128)
            ++m_pos;
    }
    if (peek().toLower() == QLatin1Char('e')) {
        qsizetype p = m_pos + 1;
        if (p < m_src.size() && (m_src[p] == QLatin1Char('+') || m_src[p] == QLatin1Char('-')))
            ++p;
        // The exponent is taken only when a digit follows the "e" and its optional sign. In "1e"
        // the letter is left unread, and the check below rejects it.
        if (p < m_src.size() && m_src[p].isDigit()) {
            real = true;
            m_pos = p;
            while (peek().isDigit() && peek().unicode() < 128)
                ++m_pos;
        }
    }
    // Stricter than radixNumber(): no operator word may touch a decimal number, so "1or" fails.
    if (isIdentChar(peek()))
        fail(ErrExpectedEndOfStatement);
    double d = 0;
    if (!parseNumber(m_src.mid(start, m_pos - start), d))
        fail(ErrInvalidNumber);
    t.kind = Tok::Number;
    // A point or an exponent makes a Double even for a whole value, so "1.0" and "1e3" are
    // Doubles. For plain digits Value::number() picks the type.
    t.value = real ? Value::dbl(d) : Value::number(d);
    m_last = t.kind;
    return t;
}

} // namespace lmf::vbscript
