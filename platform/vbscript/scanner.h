#pragma once

#include "value.h"

#include <QString>

namespace lmf::vbscript {

enum class Tok : uint8_t {
    End,
    Newline,
    Colon,       // ':' between statements on one line
    Identifier,  // keywords too: see kw
    Number,
    String,
    Date,
    Plus, Minus, Star, Slash, Backslash, Caret, Amp,
    Eq, Ne, Lt, Gt, Le, Ge,
    LParen, RParen, Comma, Dot,
};

// Reserved and contextual words, recognised ignoring case.
enum class Kw : uint8_t {
    None,
    And, ByRef, ByVal, Call, Case, Class, Const, Default, Dim, Do, Each, Else, ElseIf, Empty, End, Eqv,
    Erase, Error, Exit, Explicit, False, For, Function, Get, GoTo, If, Imp, In, Is, Let, Loop, Me, Mod,
    New, Next, Not, Nothing, Null, On, Option, Or, Preserve, Private, Property, Public, ReDim, Resume,
    Select, Set, Step, Sub, Then, To, True, Until, Wend, While, With, Xor,
};

struct Token
{
    Tok kind = Tok::End;
    Kw kw = Kw::None;
    bool spaceBefore = false;  // whitespace right before the token
    bool afterContinuation = false;   // a " _" line break right before the token
    int line = 1;
    int column = 1;
    QString text;              // identifier as written, or string contents
    Value value;               // numbers and dates
};

// Thrown by the scanner and the parser.
struct CompileError
{
    int number;
    int line;
    int column;
};

// Limits on source text, checked while scanning.
inline constexpr qsizetype kMaxSourceLength = qsizetype(1) << 24;
inline constexpr int kMaxIdentifierLength = 255;

class Scanner
{
public:
    explicit Scanner(const QString &source, int firstLine = 1);
    // The next token; throws CompileError on bad input.
    Token next();

private:
    [[noreturn]] void fail(int number) const;
    QChar peek(int ahead = 0) const
    {
        const qsizetype p = m_pos + ahead;
        return p < m_src.size() ? m_src[p] : QChar();
    }
    void skipBlanks(bool &sawSpace);
    Token number(Token t);
    Token radixNumber(Token t, int radix);
    bool isKeywordStart() const;

    const QString &m_src;
    qsizetype m_pos = 0;
    int m_line = 1;
    qsizetype m_lineStart = 0;
    Tok m_last = Tok::Newline;
    bool m_continued = false;
};

Kw keywordOf(const QString &word);
// True for words that may not name a variable or procedure.
bool isReserved(Kw kw);

} // namespace lmf::vbscript
