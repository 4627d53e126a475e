/*
 * Turns script text into a Chunk: trees of statements and expressions, with the procedures,
 * classes and names they declare. All methods share one current token, m_tok, and leave it on the
 * first token they did not use. Statement methods choose by keyword and call each other for nested
 * blocks, while expressions are read by operator precedence. Identifiers are numbered and listed
 * in the current Scope, which is swapped while a procedure body is read, so that names can be
 * linked after the parse. The first error throws a CompileError and ends the work, and a Parser
 * serves for one call of parseProgram or parseExpressionChunk.
 */
#include "parser.h"

#include "errors.h"

namespace lmf::vbscript {

namespace {

// The binary operators: precedence (higher binds tighter) and operator.
struct OpInfo
{
    int prec;
    BinOp op;
};

// Also the level at which the operand of Not is read, and the test for operators allowed after
// "Case Is".
constexpr int kPrecCompare = 7;
// Unary plus reads its operand at this level, so it takes in powers and nothing looser.
constexpr int kPrecPower = 14;

// Word operators such as Mod and And arrive as identifiers and are told apart by their keyword. On
// false, info is left as it was, so read it only after true.
bool binaryOperator(const Token &t, OpInfo &info)
{
    switch (t.kind) {
    case Tok::Caret: info = {kPrecPower, BinOp::Pow}; return true;
    case Tok::Star: info = {12, BinOp::Mul}; return true;
    case Tok::Slash: info = {12, BinOp::Div}; return true;
    case Tok::Backslash: info = {11, BinOp::IntDiv}; return true;
    case Tok::Plus: info = {9, BinOp::Add}; return true;
    case Tok::Minus: info = {9, BinOp::Sub}; return true;
    case Tok::Amp: info = {8, BinOp::Concat}; return true;
    case Tok::Eq: info = {kPrecCompare, BinOp::Eq}; return true;
    case Tok::Ne: info = {kPrecCompare, BinOp::Ne}; return true;
    case Tok::Lt: info = {kPrecCompare, BinOp::Lt}; return true;
    case Tok::Gt: info = {kPrecCompare, BinOp::Gt}; return true;
    case Tok::Le: info = {kPrecCompare, BinOp::Le}; return true;
    case Tok::Ge: info = {kPrecCompare, BinOp::Ge}; return true;
    case Tok::Identifier:
        switch (t.kw) {
        case Kw::Mod: info = {10, BinOp::Mod}; return true;
        case Kw::Is: info = {kPrecCompare, BinOp::Is}; return true;
        case Kw::And: info = {5, BinOp::And}; return true;
        case Kw::Or: info = {4, BinOp::Or}; return true;
        case Kw::Xor: info = {3, BinOp::Xor}; return true;
        case Kw::Eqv: info = {2, BinOp::Eqv}; return true;
        case Kw::Imp: info = {1, BinOp::Imp}; return true;
        default: return false;
        }
    default:
        return false;
    }
}

// A literal, or a negated numeric literal.
bool constantValue(const Expr *e, Value &out)
{
    if (e->kind == ExprKind::Literal) {
        out = static_cast<const LiteralExpr *>(e)->value;
        return true;
    }
    if (e->kind == ExprKind::Paren)
        return constantValue(static_cast<const ParenExpr *>(e)->inner.get(), out);
    if (e->kind == ExprKind::Unary) {
        auto *u = static_cast<const UnaryExpr *>(e);
        Value inner;
        // Of the unary forms only a minus before a number is a constant here; Not 1 and -"a" are
        // refused.
        if (u->isNot || !constantValue(u->operand.get(), inner) || !inner.isNumeric())
            return false;
        out = negate(inner);
        return true;
    }
    return false;
}

// Decides which comparison rule a string gets in compareValues. Parentheses are not looked
// through, so 5 and -5 count but (5) does not. Booleans and dates are excluded though they are
// stored as numbers.
bool isNumericLiteral(const Expr *e)
{
    if (e->kind == ExprKind::Unary) {
        auto *u = static_cast<const UnaryExpr *>(e);
        return !u->isNot && isNumericLiteral(u->operand.get());
    }
    if (e->kind != ExprKind::Literal)
        return false;
    const Value &v = static_cast<const LiteralExpr *>(e)->value;
    return v.isNumeric() && v.type() != VarType::Boolean && v.type() != VarType::Date;
}

} // namespace

BinaryExpr::BinaryExpr(BinOp o, ExprPtr l, ExprPtr r, int line)
    : Expr(ExprKind::Binary, line), op(o), left(std::move(l)), right(std::move(r))
{
    // Read from the members, since l and r have been moved from by now.
    leftLiteral = isNumericLiteral(left.get());
    rightLiteral = isNumericLiteral(right.get());
}

BinaryExpr::~BinaryExpr()
{
    // Free a left-leaning chain with a loop: each node loses its left child
    // before it goes, so no destructor recurses down the chain.
    ExprPtr next = std::move(left);
    while (next && next->kind == ExprKind::Binary) {
        // The child is taken out first, because the assignment to next destroys the node that
        // owned it. Chains like a & b & c lean left and may be very long; right operands were held
        // to kMaxParseDepth when parsed.
        ExprPtr deeper = std::move(static_cast<BinaryExpr *>(next.get())->left);
        next = std::move(deeper);
    }
}

// Methods that recurse through blocks and expressions hold one of these, so deeply nested source
// ends in a compile error and not in an overrun native stack.
Parser::DepthGuard::DepthGuard(Parser &p) : m_p(p)
{
    if (++m_p.m_depth > kMaxParseDepth)
        m_p.fail(ErrOutOfStack);
}

Parser::Parser(const QString &source, int firstLine) : m_scanner(source, firstLine)
{
    // The other methods expect m_tok to be loaded, so the first token is read here.
    advance();
}

void Parser::advance()
{
    m_tok = m_scanner.next();
}

// Reports the place of the current token, so call it before moving past the culprit. Where a name
// has already been consumed, the callers throw CompileError themselves with the line they saved.
void Parser::fail(int number) const
{
    throw CompileError{number, m_tok.line, m_tok.column};
}

// Consumes the keyword only on a match, so it can be used as a test in a chain of alternatives.
bool Parser::accept(Kw k)
{
    if (!isKw(k))
        return false;
    advance();
    return true;
}

void Parser::expect(Kw k, int error)
{
    if (!accept(k))
        fail(error);
}

void Parser::expect(Tok t, int error)
{
    if (m_tok.kind != t)
        fail(error);
    advance();
}

// Looks without consuming, and is wider than expectStatementEnd: it also stops at Else, for a call
// inside a one-line If.
bool Parser::atStatementEnd() const
{
    // "Else x = 3 End If": an End may close a block right after a statement.
    return m_tok.kind == Tok::Newline || m_tok.kind == Tok::Colon || m_tok.kind == Tok::End || isKw(Kw::Else)
           || isKw(Kw::End);
}

Kw Parser::peekKw() const
{
    // Reads ahead on a copy of the scanner, leaving the real one where it is. As m_tok has already
    // been taken from the scanner, this is the token after the current one.
    Scanner ahead = m_scanner;
    const Token t = ahead.next();
    return t.kind == Tok::Identifier ? t.kw : Kw::None;
}

void Parser::expectStatementEnd()
{
    if (m_tok.kind == Tok::Newline || m_tok.kind == Tok::Colon) {
        advance();
        return;
    }
    // The end of the text and the word End are accepted but left in place, since the enclosing
    // block has to see them.
    if (m_tok.kind != Tok::End && !isKw(Kw::End))
        fail(ErrExpectedEndOfStatement);
}

void Parser::skipNewlines()
{
    while (m_tok.kind == Tok::Newline || m_tok.kind == Tok::Colon)
        advance();
}

// For names being declared or used on their own, where reserved words are refused. The text is
// copied before advance() replaces the token.
QString Parser::expectName()
{
    if (m_tok.kind != Tok::Identifier || isReserved(m_tok.kw))
        fail(ErrExpectedIdentifier);
    QString name = m_tok.text;
    advance();
    return name;
}

// After a dot any word may be a name, reserved or not, so obj.Next is a member access.
QString Parser::expectMemberName()
{
    if (m_tok.kind != Tok::Identifier)
        fail(ErrExpectedIdentifier);
    QString name = m_tok.text;
    advance();
    return name;
}

// Gives the identifier a number that is unique in the chunk and lists it in the scope by raw
// pointer. The caller must take ownership, and the node must not be replaced later, or the scope
// would be left with a dangling pointer.
IdentExpr *Parser::newIdent(const QString &name, int line)
{
    auto *id = new IdentExpr(name, line);
    id->slot = m_chunk->identCount++;
    m_scope->idents.push_back(id);
    return id;
}

ExprPtr Parser::makeIdent(const QString &name, int line)
{
    return ExprPtr(newIdent(name, line));
}

void Parser::declareLocal(const QString &name, bool isConst, int line)
{
    const QString lname = name.toLower();
    if (ProcDecl *p = m_scope->proc) {
        // Parameters are in localNames too, so a Dim of a parameter's name is a redefinition. So
        // is the name of a procedure that returns a value, since that name holds the result.
        if (p->localNames.contains(lname) || (p->returnsValue() && lname == p->lname))
            throw CompileError{ErrNameRedefined, line, 1};
        if (p->slotCount >= kMaxLocals)
            throw CompileError{ErrOutOfMemory, line, 1};
        // Slots continue after those of the parameters, in order of declaration.
        p->localNames.insert(lname, p->slotCount++);
        if (isConst)
            p->constNames.insert(lname);
        return;
    }
    if (m_globalNames.contains(lname))
        throw CompileError{ErrNameRedefined, line, 1};
    m_globalNames.insert(lname);
    m_chunk->globals.push_back({name, isConst, line});
}

// ---- program structure ----

std::unique_ptr<Chunk> Parser::parseProgram()
{
    m_chunk = std::make_unique<Chunk>();
    // The first scope belongs to the global code and has no proc, which is how other methods tell
    // global code from a procedure body.
    m_chunk->scopes.push_back(std::make_unique<Scope>());
    m_scope = m_chunk->scopes.front().get();
    for (;;) {
        skipNewlines();
        if (m_tok.kind == Tok::End)
            break;
        parseTopLevelItem();
    }
    // Hands the chunk over, leaving the parser without one.
    return std::move(m_chunk);
}

std::unique_ptr<Chunk> Parser::parseExpressionChunk()
{
    m_chunk = std::make_unique<Chunk>();
    m_chunk->scopes.push_back(std::make_unique<Scope>());
    m_scope = m_chunk->scopes.front().get();
    skipNewlines();
    m_chunk->expression = parseExpr();
    skipNewlines();
    // One expression must use up the whole text, apart from newlines and colons around it;
    // anything left over is an error.
    if (m_tok.kind != Tok::End)
        fail(ErrExpectedEndOfStatement);
    return std::move(m_chunk);
}

void Parser::parseTopLevelItem()
{
    if (accept(Kw::Option)) {
        expect(Kw::Explicit, ErrSyntax);
        // Stored on the chunk as a whole, not for the lines that follow.
        m_chunk->optionExplicit = true;
        expectStatementEnd();
        return;
    }
    if (accept(Kw::Class)) {
        parseClass();
        return;
    }
    // Without a keyword a procedure is public. The separate visibility flag records that a word
    // was written, because "Public x" is then a declaration even without Dim.
    bool isPublic = true;
    bool visibility = false;
    if (isKw(Kw::Public) || isKw(Kw::Private)) {
        isPublic = isKw(Kw::Public);
        visibility = true;
        advance();
    }
    bool isDefault = false;
    if (visibility && isKw(Kw::Default)) {
        isDefault = true;
        advance();
    }
    // Property is let through so that parseProcedure can reject it with the error for use outside
    // a class.
    if (isKw(Kw::Sub) || isKw(Kw::Function) || isKw(Kw::Property)) {
        parseProcedure(isPublic, isDefault, nullptr);
        return;
    }
    if (visibility) {
        if (accept(Kw::Const))
            parseConst();
        else
            parseDeclarations(isPublic, nullptr);
        expectStatementEnd();
        return;
    }
    // Null means a declaration, which has already been recorded elsewhere and leaves nothing to
    // run in the body.
    if (StmtPtr s = parseStatement())
        m_chunk->body.push_back(std::move(s));
    expectStatementEnd();
}

void Parser::parseClass()
{
    const int line = m_tok.line;
    auto cls = std::make_unique<ClassDecl>();
    cls->name = expectName();
    cls->lname = cls->name.toLower();
    // Class names ignore case. The class itself joins the list after its End Class, so it does not
    // collide with itself.
    for (const auto &c : m_chunk->classes)
        if (c->lname == cls->lname)
            throw CompileError{ErrNameRedefined, line, 1};
    expectStatementEnd();
    for (;;) {
        skipNewlines();
        if (m_tok.kind == Tok::End)
            fail(ErrExpectedEnd);
        if (accept(Kw::End)) {
            expect(Kw::Class, ErrExpectedClass);
            break;
        }
        bool isPublic = true;
        bool visibility = false;
        if (isKw(Kw::Public) || isKw(Kw::Private)) {
            isPublic = isKw(Kw::Public);
            visibility = true;
            advance();
        }
        bool isDefault = false;
        // Default is taken only after an explicit Public; in any other place the word goes on to
        // the tests below and is refused.
        if (visibility && isPublic && accept(Kw::Default))
            isDefault = true;
        if (isKw(Kw::Sub) || isKw(Kw::Function) || isKw(Kw::Property)) {
            parseProcedure(isPublic, isDefault, cls.get());
            continue;
        }
        if (!isDefault && accept(Kw::Const)) {
            parseClassConst(isPublic, cls.get());
            expectStatementEnd();
            continue;
        }
        // A field starts with Public, Private or Dim. If none was written, this is no class member
        // at all.
        if (!visibility && !accept(Kw::Dim))
            fail(ErrExpectedStatement);
        if (isDefault)
            fail(ErrSyntax);
        parseDeclarations(isPublic, cls.get());
        expectStatementEnd();
    }
    expectStatementEnd();
    // Only ownership moves here, so the raw ClassDecl pointers held by its procedures and scopes
    // stay valid.
    m_chunk->classes.push_back(std::move(cls));
}

// Fields have two numbers: a place in members, shared with methods and properties, and a field
// number of their own. With Dim a, Sub b and Dim c, c is member 2 but field 1.
int Parser::addField(ClassDecl *cls, const QString &name, bool isPublic, bool isConst, int line)
{
    const QString lname = name.toLower();
    if (cls->memberIndex.contains(lname))
        throw CompileError{ErrNameRedefined, line, 1};
    ClassMember m;
    m.kind = ClassMember::Field;
    m.name = name;
    m.field = cls->fieldCount++;
    m.isPublic = isPublic;
    m.isConst = isConst;
    cls->memberIndex.insert(lname, int(cls->members.size()));
    cls->members.push_back(m);
    return m.field;
}

void Parser::parseDeclarations(bool isPublic, ClassDecl *cls)
{
    // The loop's condition steps over a comma if there is one, so each round starts at a name. The
    // same form closes the other comma lists.
    do {
        const int line = m_tok.line;
        const QString name = expectName();
        bool isArray = false;
        // Stays empty for "Dim a()", an array without bounds; isArray tells it from a plain
        // variable.
        std::vector<int32_t> counts;
        if (m_tok.kind == Tok::LParen) {
            advance();
            isArray = true;
            if (m_tok.kind != Tok::RParen) {
                for (;;) {
                    if (m_tok.kind != Tok::Number)
                        fail(ErrExpectedInteger);
                    // Bounds must be written as plain numbers here, unlike in ReDim. The limit is
                    // tested on the double, before the cast to 32 bits. The source gives the
                    // highest index and counts holds sizes, so Dim a(5) is stored as 6.
                    const double ub = toDouble(m_tok.value);
                    if (ub < 0 || ub != std::floor(ub) || ub >= kMaxArrayElements)
                        fail(ub < 0 ? ErrSubscript : ErrOutOfMemory);
                    counts.push_back(int32_t(ub) + 1);
                    advance();
                    if (m_tok.kind != Tok::Comma)
                        break;
                    advance();
                }
            }
            expect(Tok::RParen, ErrExpectedRParen);
        }
        if (cls) {
            // An array field is noted with its field number, as there is no statement in a class
            // body that could create it.
            const int field = addField(cls, name, isPublic, false, line);
            if (isArray)
                cls->fieldArrays.push_back({field, counts});
        } else {
            declareLocal(name, false, line);
            if (isArray) {
                // The array's creation goes into the prologue, kept apart from the body, so a Dim
                // within a block leaves no statement at that place.
                auto dim = std::make_unique<DimArrayStmt>(line);
                dim->var = makeIdent(name, line);
                dim->counts = counts;
                (m_scope->proc ? m_scope->proc->prologue : m_chunk->prologue).push_back(std::move(dim));
            }
        }
    } while (m_tok.kind == Tok::Comma && (advance(), true));
}

void Parser::parseConst()
{
    do {
        const int line = m_tok.line;
        const QString name = expectName();
        expect(Tok::Eq, ErrExpectedEquals);
        ExprPtr value = parseExpr();
        declareLocal(name, true, line);
        auto assign = std::make_unique<AssignStmt>(makeIdent(name, line), std::move(value), false, line);
        // Marks the assignment that gives the constant its value, to tell it from an assignment
        // the script writes, which a constant does not allow.
        assign->isInitializer = true;
        (m_scope->proc ? m_scope->proc->prologue : m_chunk->prologue).push_back(std::move(assign));
    } while (m_tok.kind == Tok::Comma && (advance(), true));
}

// Const in a class: a field every instance starts with, which no code may
// assign. Its value must be a literal, as constants' values are.
void Parser::parseClassConst(bool isPublic, ClassDecl *cls)
{
    do {
        const int line = m_tok.line;
        const QString name = expectName();
        expect(Tok::Eq, ErrExpectedEquals);
        ExprPtr value = parseExpr();
        // Worked out during the parse, so the class keeps a finished value and no expression. -5
        // and (5) qualify; 2 + 3 does not.
        Value constant;
        if (!constantValue(value.get(), constant))
            fail(ErrExpectedLiteral);
        cls->fieldConstants.push_back({addField(cls, name, isPublic, true, line), constant});
    } while (m_tok.kind == Tok::Comma && (advance(), true));
}

// Reads a procedure from its keyword to its End line, then files it under the chunk or, for a
// class, under the member of its name. Set nested when it stands inside a block, so that the
// statement separator is left for parseBlock.
void Parser::parseProcedure(bool isPublic, bool isDefault, ClassDecl *cls, bool nested)
{
    // Procedures cannot contain procedures.
    if (m_scope->proc)
        fail(ErrSyntax);
    auto proc = std::make_unique<ProcDecl>();
    proc->line = m_tok.line;
    proc->isPublic = isPublic;
    proc->isDefault = isDefault;
    proc->cls = cls;
    // Methods and global procedures share this numbering across the chunk.
    proc->index = m_chunk->procCount++;
    // Remembered so that the closing line must match: a Sub ended by "End Function" fails with
    // endError.
    Kw endKw = m_tok.kw;
    int endError = ErrExpectedSub;
    if (accept(Kw::Sub)) {
        proc->kind = ProcDecl::Sub;
    } else if (accept(Kw::Function)) {
        proc->kind = ProcDecl::Function;
        endError = ErrExpectedFunction;
    } else {
        expect(Kw::Property, ErrSyntax);
        if (!cls)
            fail(ErrOnlyInClass);
        endError = ErrExpectedProperty;
        if (accept(Kw::Get))
            proc->kind = ProcDecl::PropertyGet;
        else if (accept(Kw::Let))
            proc->kind = ProcDecl::PropertyLet;
        else if (accept(Kw::Set))
            proc->kind = ProcDecl::PropertySet;
        else
            fail(ErrExpectedLetSetGet);
    }
    proc->name = expectName();
    proc->lname = proc->name.toLower();
    // Property Let and Set cannot be the default member.
    if (isDefault && proc->kind != ProcDecl::Function && proc->kind != ProcDecl::PropertyGet && proc->kind != ProcDecl::Sub)
        fail(ErrSyntax);
    if (m_tok.kind == Tok::LParen) {
        advance();
        if (m_tok.kind != Tok::RParen) {
            for (;;) {
                // ByRef is the default and may be written or left out; only ByVal changes the
                // parameter.
                ProcDecl::Param p;
                if (accept(Kw::ByVal))
                    p.byRef = false;
                else
                    accept(Kw::ByRef);
                const int line = m_tok.line;
                p.name = expectName();
                // Empty brackets after a parameter name are accepted and add nothing to it.
                if (m_tok.kind == Tok::LParen) {
                    advance();
                    expect(Tok::RParen, ErrExpectedRParen);
                }
                const QString lname = p.name.toLower();
                if (proc->localNames.contains(lname))
                    throw CompileError{ErrNameRedefined, line, 1};
                // Parameters take the first slots in order: for Sub F(a, b) with Dim c, they are a
                // 0, b 1 and c 2.
                proc->localNames.insert(lname, proc->slotCount++);
                proc->params.push_back(p);
                if (m_tok.kind != Tok::Comma)
                    break;
                advance();
            }
        }
        expect(Tok::RParen, ErrExpectedRParen);
    }
    // The value being assigned arrives as an argument, so these two kinds need at least one
    // parameter.
    if ((proc->kind == ProcDecl::PropertyLet || proc->kind == ProcDecl::PropertySet) && proc->params.empty())
        fail(ErrPropertyNeedsArgument);
    if (cls && (proc->lname == QLatin1String("class_initialize") || proc->lname == QLatin1String("class_terminate"))
        && !proc->params.empty())
        fail(ErrInitTermArguments);
    expectStatementEnd();

    // The chunk owns the scope, which outlives this call because names are linked from it later;
    // m_scope only points to it.
    auto scope = std::make_unique<Scope>();
    scope->proc = proc.get();
    scope->cls = cls;
    // Saved so that code after the procedure is recorded in the scope around it again.
    Scope *outer = m_scope;
    m_scope = scope.get();
    m_chunk->scopes.push_back(std::move(scope));
    proc->body = parseBlock({Kw::End}, ErrExpectedEnd);
    expect(Kw::End, ErrExpectedEnd);
    if (!accept(endKw))
        fail(endError);
    m_scope = outer;
    // Inside a block the separator is checked by parseBlock, so consuming it here would break that
    // test.
    if (!nested)
        expectStatementEnd();

    if (!cls) {
        // A name defined twice keeps its last definition, as the language does.
        m_chunk->procs.push_back(std::move(proc));
        return;
    }
    // Kept because the class's tables point at the procedure after ownership moves to cls->procs
    // at the end.
    ProcDecl *raw = proc.get();
    if (raw->lname == QLatin1String("class_initialize"))
        cls->initialize = raw;
    else if (raw->lname == QLatin1String("class_terminate"))
        cls->terminate = raw;
    int index = cls->memberIndex.value(raw->lname, -1);
    // Depends on the order of the kinds, with the three property kinds after Sub and Function.
    // parseExit relies on the same order.
    const bool isProperty = raw->kind >= ProcDecl::PropertyGet;
    if (index < 0) {
        ClassMember m;
        m.kind = isProperty ? ClassMember::Property : ClassMember::Method;
        m.name = raw->name;
        m.isPublic = isPublic;
        index = int(cls->members.size());
        cls->memberIndex.insert(raw->lname, index);
        cls->members.push_back(m);
    }
    // Property Get, Let and Set of one name share a single member and fill a slot each. A second
    // procedure for a filled slot is an error, unlike outside a class, where the last definition
    // stands.
    ClassMember &m = cls->members[size_t(index)];
    if ((m.kind == ClassMember::Property) != isProperty)
        throw CompileError{ErrNameRedefined, raw->line, 1};
    ProcDecl **slot = &m.method;
    if (raw->kind == ProcDecl::PropertyGet)
        slot = &m.get;
    else if (raw->kind == ProcDecl::PropertyLet)
        slot = &m.let;
    else if (raw->kind == ProcDecl::PropertySet)
        slot = &m.set;
    if (*slot)
        throw CompileError{ErrNameRedefined, raw->line, 1};
    *slot = raw;
    if (isDefault) {
        // defaultMember is negative until one is chosen, and a second, different default is
        // refused.
        if (cls->defaultMember >= 0 && cls->defaultMember != index)
            throw CompileError{ErrSyntax, raw->line, 1};
        cls->defaultMember = index;
    }
    cls->procs.push_back(std::move(proc));
}

// ---- statements ----

Block Parser::parseBlock(std::initializer_list<Kw> terminators, int errorAtEnd)
{
    DepthGuard guard(*this);
    // The terminator that ends the block is left as the current token, so the caller can check
    // which one it was and consume it. errorAtEnd names what was missing if the text runs out.
    Block block;
    for (;;) {
        skipNewlines();
        if (m_tok.kind == Tok::End)
            fail(errorAtEnd);
        if (m_tok.kind == Tok::Identifier)
            for (Kw k : terminators)
                if (m_tok.kw == k)
                    return block;
        if (StmtPtr s = parseStatement())
            block.push_back(std::move(s));
        // A valid Else would have been seen as a terminator at the top of the loop, after a
        // separator. Here it follows a statement directly, as in "x = 1 Else" in a block form.
        if (isKw(Kw::Else))
            fail(ErrExpectedEndOfStatement);
        if (m_tok.kind != Tok::Newline && m_tok.kind != Tok::Colon && m_tok.kind != Tok::End && !isKw(Kw::End))
            fail(ErrExpectedEndOfStatement);
    }
}

// Returns null for declarations and nested procedures, which are recorded elsewhere; callers must
// skip the null.
StmtPtr Parser::parseStatement()
{
    const int line = m_tok.line;
    // A leading dot is a member of the enclosing With object.
    if (m_tok.kind == Tok::Dot)
        return parseAssignOrCall(false, false);
    if (m_tok.kind != Tok::Identifier)
        fail(ErrExpectedStatement);
    switch (m_tok.kw) {
    case Kw::Dim:
        advance();
        parseDeclarations(true, nullptr);
        return nullptr;
    case Kw::Const:
        advance();
        parseConst();
        return nullptr;
    case Kw::ReDim: return parseReDim();
    case Kw::Erase: {
        advance();
        auto s = std::make_unique<EraseStmt>(line);
        do
            s->vars.push_back(makeIdent(expectName(), line));
        while (m_tok.kind == Tok::Comma && (advance(), true));
        return s;
    }
    case Kw::Sub:
    case Kw::Function:
        // A procedure inside a block of global code is defined all the same.
        parseProcedure(true, false, nullptr, true);
        return nullptr;
    case Kw::If: return parseIf();
    case Kw::Select: return parseSelect();
    case Kw::For: return parseFor();
    case Kw::Do: return parseDo();
    case Kw::While: return parseWhile();
    case Kw::Exit: return parseExit();
    case Kw::On: return parseOnError();
    case Kw::With: return parseWith();
    case Kw::Set:
        advance();
        return parseAssignOrCall(true, false);
    case Kw::Let:
        advance();
        return parseAssignOrCall(false, false);
    case Kw::Call:
        advance();
        return parseAssignOrCall(false, true);
    // Plain names come as Kw::None. The words listed with it have a meaning only in certain
    // places, so a statement may begin with one, as in "Step = 2"; parseTarget still refuses any
    // that isReserved reports.
    case Kw::Me:
    case Kw::None:
    case Kw::Error: case Kw::Explicit: case Kw::Get: case Kw::Property: case Kw::Step:
    case Kw::Default: case Kw::Preserve: case Kw::Resume:
        return parseAssignOrCall(false, false);
    // A closing word that no open block was waiting for gets an error of its own.
    case Kw::Loop: fail(ErrLoopWithoutDo);
    case Kw::Next: fail(ErrUnexpectedNext);
    case Kw::Option: fail(ErrSyntax);
    default:
        fail(ErrExpectedStatement);
    }
}

// Statements after "Then" or "Else" on the same line.
Block Parser::parseInlineStatements()
{
    Block block;
    for (;;) {
        while (m_tok.kind == Tok::Colon)
            advance();
        // End is left in place, as it may close this If or the block around it.
        if (m_tok.kind == Tok::Newline || m_tok.kind == Tok::End || isKw(Kw::Else) || isKw(Kw::End))
            break;
        if (StmtPtr s = parseStatement())
            block.push_back(std::move(s));
        if (m_tok.kind == Tok::Colon) {
            advance();
            // A colon at the end of the line is allowed and ends the list.
            if (m_tok.kind == Tok::Newline || m_tok.kind == Tok::End || isKw(Kw::Else))
                break;
            continue;
        }
        break;
    }
    if (m_tok.kind != Tok::Newline && m_tok.kind != Tok::End && !isKw(Kw::Else) && !isKw(Kw::End))
        fail(ErrExpectedEndOfStatement);
    return block;
}

StmtPtr Parser::parseIf()
{
    DepthGuard guard(*this);
    auto s = std::make_unique<IfStmt>(m_tok.line);
    advance();
    ExprPtr cond = parseExpr();
    expect(Kw::Then, ErrExpectedThen);
    // What follows Then decides the form: anything on the same line, even a colon, makes it a
    // one-line If.
    if (m_tok.kind != Tok::Newline && m_tok.kind != Tok::End) {
        // Single-line form; "Then :" starts one too.
        Block then = parseInlineStatements();
        s->branches.emplace_back(std::move(cond), std::move(then));
        // In "If a Then If b Then x Else y" the inner call has already taken the Else, so it
        // belongs to the nearest If.
        if (accept(Kw::Else))
            s->elseBlock = parseInlineStatements();
        // An "End If" closing a one-line If is tolerated.
        if (isKw(Kw::End) && peekKw() == Kw::If) {
            // Two words were checked ahead before consuming either, because a lone End may open
            // "End Sub" and belong to the procedure.
            advance();
            advance();
        }
        return s;
    }
    Block then = parseBlock({Kw::ElseIf, Kw::Else, Kw::End}, ErrExpectedEnd);
    s->branches.emplace_back(std::move(cond), std::move(then));
    for (;;) {
        if (accept(Kw::ElseIf)) {
            ExprPtr c = parseExpr();
            expect(Kw::Then, ErrExpectedThen);
            Block b = parseBlock({Kw::ElseIf, Kw::Else, Kw::End}, ErrExpectedEnd);
            s->branches.emplace_back(std::move(c), std::move(b));
            continue;
        }
        if (accept(Kw::Else)) {
            // Only End closes this block, so an ElseIf after Else is refused as a statement.
            s->elseBlock = parseBlock({Kw::End}, ErrExpectedEnd);
        }
        expect(Kw::End, ErrExpectedEnd);
        expect(Kw::If, ErrExpectedIf);
        return s;
    }
}

StmtPtr Parser::parseSelect()
{
    DepthGuard guard(*this);
    auto s = std::make_unique<SelectStmt>(m_tok.line);
    advance();
    expect(Kw::Case, ErrExpectedCase);
    s->test = parseExpr();
    expectStatementEnd();
    skipNewlines();
    // Each round starts at Case because parseBlock stops there without consuming it.
    while (accept(Kw::Case)) {
        if (accept(Kw::Else)) {
            s->hasElse = true;
            // Case Else comes last: its block does not stop at another Case.
            s->elseBlock = parseBlock({Kw::End}, ErrExpectedEnd);
            break;
        }
        SelectStmt::Case c;
        for (;;) {
            CaseItem item;
            if (accept(Kw::Is)) {
                item.kind = CaseItem::Is;
                OpInfo info;
                // Reuses the operator table but allows only =, <>, <, >, <= and >=. The word Is
                // shares their precedence, so it has to be excluded by name.
                if (!binaryOperator(m_tok, info) || info.prec != kPrecCompare || info.op == BinOp::Is)
                    fail(ErrSyntax);
                item.op = info.op;
                advance();
                item.a = parseExpr();
            } else {
                item.a = parseExpr();
                if (accept(Kw::To)) {
                    item.kind = CaseItem::Range;
                    item.b = parseExpr();
                }
            }
            // For a range both ends must be numeric constants: "1 To 5" is literal and "1 To n" is
            // not.
            item.literal = isNumericLiteral(item.a.get()) && (!item.b || isNumericLiteral(item.b.get()));
            c.items.push_back(std::move(item));
            if (m_tok.kind != Tok::Comma)
                break;
            advance();
        }
        c.body = parseBlock({Kw::Case, Kw::End}, ErrExpectedEnd);
        s->cases.push_back(std::move(c));
    }
    expect(Kw::End, ErrExpectedEnd);
    expect(Kw::Select, ErrExpectedSelect);
    return s;
}

StmtPtr Parser::parseFor()
{
    DepthGuard guard(*this);
    const int line = m_tok.line;
    advance();
    if (accept(Kw::Each)) {
        auto s = std::make_unique<ForEachStmt>(line);
        s->var = makeIdent(expectName(), line);
        expect(Kw::In, ErrExpectedIn);
        s->collection = parseExpr();
        expectStatementEnd();
        // Counted around the body alone, so that parseExit can tell whether an Exit For has a loop
        // to leave.
        ++m_forDepth;
        s->body = parseBlock({Kw::Next}, ErrExpectedNext);
        --m_forDepth;
        expect(Kw::Next, ErrExpectedNext);
        return s;
    }
    auto s = std::make_unique<ForStmt>(line);
    // Tested before expectName so that a bad loop variable gets its own error.
    if (m_tok.kind != Tok::Identifier || isReserved(m_tok.kw))
        fail(ErrInvalidForVariable);
    s->var = makeIdent(expectName(), line);
    expect(Tok::Eq, ErrExpectedEquals);
    s->from = parseExpr();
    expect(Kw::To, ErrExpectedTo);
    s->to = parseExpr();
    // step stays null when none is written.
    if (accept(Kw::Step))
        s->step = parseExpr();
    expectStatementEnd();
    ++m_forDepth;
    s->body = parseBlock({Kw::Next}, ErrExpectedNext);
    --m_forDepth;
    expect(Kw::Next, ErrExpectedNext);
    // "Next i" may name the variable.
    if (m_tok.kind == Tok::Identifier && !isReserved(m_tok.kw))
        advance();
    return s;
}

StmtPtr Parser::parseDo()
{
    DepthGuard guard(*this);
    auto s = std::make_unique<DoStmt>(m_tok.line);
    advance();
    if (isKw(Kw::While) || isKw(Kw::Until)) {
        s->until = isKw(Kw::Until);
        advance();
        s->cond = parseExpr();
    }
    expectStatementEnd();
    ++m_doDepth;
    s->body = parseBlock({Kw::Loop}, ErrExpectedLoop);
    --m_doDepth;
    expect(Kw::Loop, ErrExpectedLoop);
    if (isKw(Kw::While) || isKw(Kw::Until)) {
        // A condition may stand at the top or at the bottom, but not at both. With neither, cond
        // stays null and the loop is left by Exit Do or the like.
        if (s->cond)
            fail(ErrExpectedEndOfStatement);
        s->until = isKw(Kw::Until);
        s->atTop = false;
        advance();
        s->cond = parseExpr();
    }
    return s;
}

// While...Wend shares DoStmt but does not raise m_doDepth, so Exit Do inside it is an error unless
// a Do loop surrounds it.
StmtPtr Parser::parseWhile()
{
    DepthGuard guard(*this);
    auto s = std::make_unique<DoStmt>(m_tok.line);
    s->isWend = true;
    advance();
    s->cond = parseExpr();
    expectStatementEnd();
    s->body = parseBlock({Kw::Wend}, ErrExpectedWend);
    expect(Kw::Wend, ErrExpectedWend);
    return s;
}

StmtPtr Parser::parseExit()
{
    const int line = m_tok.line;
    advance();
    const ProcDecl *p = m_scope->proc;
    // Exit Sub, Function and Property give the same flow; the word is checked against the kind of
    // the current procedure, and in global code, with no procedure, all three fail.
    Flow flow = Flow::ExitProc;
    if (accept(Kw::Do)) {
        if (!m_doDepth)
            fail(ErrInvalidExit);
        flow = Flow::ExitDo;
    } else if (accept(Kw::For)) {
        if (!m_forDepth)
            fail(ErrInvalidExit);
        flow = Flow::ExitFor;
    } else if (accept(Kw::Sub)) {
        if (!p || p->kind != ProcDecl::Sub)
            fail(ErrInvalidExit);
    } else if (accept(Kw::Function)) {
        if (!p || p->kind != ProcDecl::Function)
            fail(ErrInvalidExit);
    } else if (accept(Kw::Property)) {
        if (!p || p->kind < ProcDecl::PropertyGet)
            fail(ErrInvalidExit);
    } else {
        fail(ErrSyntax);
    }
    return std::make_unique<ExitStmt>(flow, line);
}

StmtPtr Parser::parseReDim()
{
    auto s = std::make_unique<ReDimStmt>(m_tok.line);
    advance();
    s->preserve = accept(Kw::Preserve);
    do {
        ReDimStmt::Target t;
        const int line = m_tok.line;
        IdentExpr *id = newIdent(expectName(), line);
        // ReDim may name a variable that was not declared, so the identifier is flagged for
        // creation. That is why newIdent is used, which returns the node with its own type.
        id->declareIfMissing = true;
        t.var.reset(id);
        expect(Tok::LParen, ErrExpectedLParen);
        for (;;) {
            // Bounds are full expressions worked out at run time, unlike those of Dim.
            t.bounds.push_back(parseExpr());
            if (m_tok.kind != Tok::Comma)
                break;
            advance();
        }
        expect(Tok::RParen, ErrExpectedRParen);
        s->targets.push_back(std::move(t));
    } while (m_tok.kind == Tok::Comma && (advance(), true));
    return s;
}

StmtPtr Parser::parseOnError()
{
    const int line = m_tok.line;
    advance();
    expect(Kw::Error, ErrSyntax);
    if (accept(Kw::Resume)) {
        expect(Kw::Next, ErrSyntax);
        return std::make_unique<OnErrorStmt>(true, line);
    }
    expect(Kw::GoTo, ErrSyntax);
    // Two forms exist: Resume Next, stored as true, and GoTo 0, stored as false. Any other number
    // is an error.
    if (m_tok.kind != Tok::Number || toDouble(m_tok.value) != 0)
        fail(ErrSyntax);
    advance();
    return std::make_unique<OnErrorStmt>(false, line);
}

StmtPtr Parser::parseWith()
{
    DepthGuard guard(*this);
    auto s = std::make_unique<WithStmt>(m_tok.line);
    advance();
    // Read before this With joins m_withSlots, so a leading dot in it means the outer With's
    // object.
    s->object = parseExpr();
    expectStatementEnd();
    // The object is kept in a hidden variable. The name begins with a space, so no script name can
    // equal it, and the count keeps nested ones apart: " with0", then " with1".
    const QString hidden = QStringLiteral(" with") + QString::number(m_scope->hiddenCount++);
    s->slot = makeIdent(hidden, s->line);
    static_cast<IdentExpr *>(s->slot.get())->declareIfMissing = true;
    // Points into the statement, which lives on the heap and so does not move when s is returned.
    m_withSlots.push_back(&s->slot);
    s->body = parseBlock({Kw::End}, ErrExpectedEnd);
    m_withSlots.pop_back();
    expect(Kw::End, ErrExpectedEnd);
    expect(Kw::With, ErrExpectedWith);
    return s;
}

ExprPtr Parser::withObject(int line)
{
    // Outside any With the leading dot is still parsed, as an UnqualifiedExpr.
    if (m_withSlots.empty())
        return std::make_unique<UnqualifiedExpr>(line);
    auto *slot = static_cast<IdentExpr *>(m_withSlots.back()->get());
    // Each use gets an identifier of its own with the innermost hidden name, since a tree node can
    // have just one owner.
    IdentExpr *id = newIdent(slot->name, line);
    return ExprPtr(id);
}

// Reads the target first and lets the next token decide: "=" makes an assignment, the end of the
// statement a call, and anything else a call with arguments but no parentheses. isSet and isCall
// say which keyword came before.
StmtPtr Parser::parseAssignOrCall(bool isSet, bool isCall)
{
    const int line = m_tok.line;
    ExprPtr target = parseTarget();
    if (!isCall && !isSet && m_tok.kind == Tok::Eq && target->kind == ExprKind::Call) {
        // The Mid statement, "Mid(s, start[, length]) = text", which
        // overwrites part of s: a call of a hidden built-in that takes s by reference.
        auto *call = static_cast<CallExpr *>(target.get());
        if (call->callee->kind == ExprKind::Ident && static_cast<IdentExpr *>(call->callee.get())->lname == QLatin1String("mid")) {
            advance();
            if (call->args.size() < 2 || call->args.size() > 3 || !call->args[0] || !call->args[1])
                fail(ErrSyntax);
            // The scope already lists this name for linking: rename it rather than replace it.
            auto *callee = static_cast<IdentExpr *>(call->callee.get());
            callee->name = callee->lname = QStringLiteral(" midstatement");
            callee->isCallee = true;
            // Padding to three puts the new text in fourth place either way: Mid(s, 2) = "x"
            // becomes s, 2, nothing, "x".
            call->args.resize(3);
            call->args.push_back(parseExpr());
            return std::make_unique<CallStmt>(std::move(target), line);
        }
    }
    if (!isCall && m_tok.kind == Tok::Eq) {
        advance();
        if (target->kind == ExprKind::Me)
            fail(ErrInvalidMe);
        ExprPtr value = parseExpr();
        auto s = std::make_unique<AssignStmt>(std::move(target), std::move(value), isSet, line);
        // Notes assignments of the form s = s & x, with both names compared without case. The
        // operand must be the name itself: s = s & a & b parses as (s & a) & b, whose left side is
        // not a name, so it is not listed.
        if (!isSet && s->target->kind == ExprKind::Ident && s->value->kind == ExprKind::Binary) {
            auto *bin = static_cast<BinaryExpr *>(s->value.get());
            if (bin->op == BinOp::Concat && bin->left->kind == ExprKind::Ident
                && static_cast<IdentExpr *>(bin->left.get())->lname == static_cast<IdentExpr *>(s->target.get())->lname)
            {
                s->appendIndex = int(m_chunk->appendCandidates.size());
                m_chunk->appendCandidates.push_back(s.get());
            }
        }
        return s;
    }
    if (isSet)
        fail(ErrExpectedEquals);
    if (atStatementEnd()) {
        // A bare name as a whole statement is a call without arguments, not a read.
        if (target->kind == ExprKind::Ident)
            static_cast<IdentExpr *>(target.get())->isCallee = true;   // a statement is a call
        if (target->kind == ExprKind::Call && !isCall) {
            auto *call = static_cast<CallExpr *>(target.get());
            // "Foo (a, b)" needs the Call keyword. With one argument the brackets belong to the
            // argument, so the ParenExpr records that "Foo (a)" passes an expression, which in
            // VBScript keeps a ByRef parameter from changing a.
            if (call->args.size() > 1)
                fail(ErrParenthesesOnSub);
            if (call->args.size() == 1 && call->args[0]) {
                // The line is read before the argument is moved into its new wrapper.
                const int l = call->args[0]->line;
                call->args[0] = std::make_unique<ParenExpr>(std::move(call->args[0]), l);
            }
        }
        return std::make_unique<CallStmt>(std::move(target), line);
    }
    if (isCall)
        fail(ErrExpectedEndOfStatement);
    // Arguments without parentheses. "Foo (a) + 1, b" starts with an
    // expression whose first operand was taken for an argument list.
    std::vector<ExprPtr> args;
    ExprPtr callee;
    if (target->kind == ExprKind::Call) {
        auto *call = static_cast<CallExpr *>(target.get());
        // For "Foo (a) + 1, b", parseTarget has returned Foo(a). The argument is taken back as
        // (a), parseBinaryRest continues it to (a) + 1, and the loop below adds b. This works for
        // exactly one argument that is present.
        if (call->args.size() != 1 || !call->args[0])
            fail(ErrExpectedEndOfStatement);
        ExprPtr first = std::make_unique<ParenExpr>(std::move(call->args[0]), line);
        callee = std::move(call->callee);
        if (callee->kind == ExprKind::Ident)
            static_cast<IdentExpr *>(callee.get())->isCallee = false;
        args.push_back(parseBinaryRest(std::move(first), 0));
    } else {
        callee = std::move(target);
        // A comma straight after the name means that the first argument was left out, kept as null
        // so the later ones hold their places.
        if (m_tok.kind == Tok::Comma)
            args.push_back(nullptr);
        else
            args.push_back(parseExpr());
    }
    while (m_tok.kind == Tok::Comma) {
        advance();
        // A trailing comma also counts as an omitted argument.
        if (m_tok.kind == Tok::Comma || atStatementEnd())
            args.push_back(nullptr);
        else
            args.push_back(parseExpr());
    }
    if (callee->kind == ExprKind::Ident)
        static_cast<IdentExpr *>(callee.get())->isCallee = true;
    auto call = std::make_unique<CallExpr>(std::move(callee), std::move(args), line);
    return std::make_unique<CallStmt>(std::move(call), line);
}

// ---- expressions ----

ExprPtr Parser::parseExpr(int minPrec)
{
    // Guards the recursion through operands and parentheses. A long chain of equal operators is
    // read by the loop in parseBinaryRest and does not add depth.
    DepthGuard guard(*this);
    return parseBinaryRest(parseUnary(), minPrec);
}

// Extends left with operators of at least minPrec. In 2 + 3 * 4 the plus (9) asks for an operand
// at level 10, which takes in the star (12), giving 2 + (3 * 4). Kept apart from parseExpr so that
// parseAssignOrCall can resume from an operand already read.
ExprPtr Parser::parseBinaryRest(ExprPtr left, int minPrec)
{
    OpInfo info;
    while (binaryOperator(m_tok, info) && info.prec >= minPrec) {
        const int line = m_tok.line;
        advance();
        // One level higher than the operator, so equal ones group to the left: 10 - 4 - 3 is 3,
        // and 2 ^ 3 ^ 2 is (2 ^ 3) ^ 2 = 64.
        ExprPtr right = parseExpr(info.prec + 1);
        left = std::make_unique<BinaryExpr>(info.op, std::move(left), std::move(right), line);
    }
    return left;
}

ExprPtr Parser::parseUnary()
{
    DepthGuard guard(*this);
    const int line = m_tok.line;
    // The operand takes in comparisons and stops before And, so "Not a = b And c" means (Not (a =
    // b)) And c.
    if (accept(Kw::Not))
        return std::make_unique<UnaryExpr>(true, parseExpr(kPrecCompare), line);
    if (m_tok.kind == Tok::Minus) {
        advance();
        // Negation binds tighter than "^": -3^2 is 9.
        ExprPtr operand = parseUnary();
        // Fold "-5" so that it stays a numeric constant.
        if (operand->kind == ExprKind::Literal) {
            // Text, Booleans and dates under a minus are not folded and keep their UnaryExpr.
            auto *lit = static_cast<LiteralExpr *>(operand.get());
            if (isNumericLiteral(lit))
                return std::make_unique<LiteralExpr>(negate(lit->value), line);
        }
        return std::make_unique<UnaryExpr>(false, std::move(operand), line);
    }
    if (m_tok.kind == Tok::Plus) {
        advance();
        // A plus leaves no node behind, so the operand is returned as it was read.
        return parseExpr(kPrecPower);
    }
    return parsePrimary();
}

ExprPtr Parser::parsePrimary()
{
    const int line = m_tok.line;
    switch (m_tok.kind) {
    case Tok::Number:
    case Tok::Date: {
        auto e = std::make_unique<LiteralExpr>(m_tok.value, line);
        advance();
        return e;
    }
    case Tok::String: {
        auto e = std::make_unique<LiteralExpr>(Value::string(m_tok.text), line);
        advance();
        return e;
    }
    case Tok::LParen: {
        advance();
        ExprPtr inner = parseExpr();
        expect(Tok::RParen, ErrExpectedRParen);
        // Brackets may be followed by a member or an argument list, as in (New C).M(). Literals
        // return without this step.
        return parsePostfix(std::make_unique<ParenExpr>(std::move(inner), line));
    }
    case Tok::Dot:
        return parseTarget();
    case Tok::Identifier:
        switch (m_tok.kw) {
        case Kw::True: advance(); return std::make_unique<LiteralExpr>(Value::boolean(true), line);
        case Kw::False: advance(); return std::make_unique<LiteralExpr>(Value::boolean(false), line);
        case Kw::Empty: advance(); return std::make_unique<LiteralExpr>(Value(), line);
        case Kw::Null: advance(); return std::make_unique<LiteralExpr>(Value::null(), line);
        case Kw::Nothing: advance(); return std::make_unique<LiteralExpr>(Value::nothing(), line);
        case Kw::New: {
            advance();
            // Returned without parsePostfix, so "New C.M" is not read as a member of the new
            // object; it needs brackets around New C.
            return std::make_unique<NewExpr>(expectName(), line);
        }
        default:
            return parseTarget();
        }
    case Tok::Newline:
    case Tok::Colon:
    case Tok::End:
        // The expression broke off at the end of a statement, which gets another error than a
        // misplaced token.
        fail(ErrExpectedExpression);
    default:
        // An operator, ")" or "," where an operand belongs.
        fail(ErrSyntax);
    }
}

ExprPtr Parser::parseTarget()
{
    const int line = m_tok.line;
    ExprPtr base;
    if (m_tok.kind == Tok::Dot) {
        advance();
        // C++ does not fix the order of these two calls, which does no harm because withObject
        // neither reads nor moves the current token.
        base = std::make_unique<MemberExpr>(withObject(line), expectMemberName(), line);
    } else if (isKw(Kw::Me)) {
        advance();
        base = std::make_unique<MeExpr>(line);
    } else if (m_tok.kind == Tok::Identifier && !isReserved(m_tok.kw)) {
        // The text is used before advance() overwrites the token.
        base = makeIdent(m_tok.text, line);
        advance();
    } else if (m_tok.kind == Tok::LParen) {
        // "Call (New C).M()": a parenthesised expression as the callee.
        return parsePrimary();
    } else {
        fail(m_tok.kind == Tok::Identifier ? ErrExpectedIdentifier : ErrExpectedExpression);
    }
    return parsePostfix(std::move(base));
}

// Wraps base from the inside out: a.b(1).c becomes member c of a call of member b of a.
ExprPtr Parser::parsePostfix(ExprPtr base)
{
    for (;;) {
        const int line = m_tok.line;
        // "Foo .Bar" passes a With member to Foo; only "Foo.Bar" is a member.
        if (m_tok.kind == Tok::Dot && (!m_tok.spaceBefore || m_tok.afterContinuation)) {
            // A dot at the start of a continued line has space before it, yet it is still a member
            // of what came before.
            advance();
            base = std::make_unique<MemberExpr>(std::move(base), expectMemberName(), line);
        } else if (m_tok.kind == Tok::LParen) {
            advance();
            std::vector<ExprPtr> args = parseArgList();
            // Name(...) may be a call or an array element, and the syntax looks the same, so the
            // identifier is only flagged here.
            if (base->kind == ExprKind::Ident)
                static_cast<IdentExpr *>(base.get())->isCallee = true;
            base = std::make_unique<CallExpr>(std::move(base), std::move(args), line);
        } else {
            return base;
        }
    }
}

std::vector<ExprPtr> Parser::parseArgList()
{
    DepthGuard guard(*this);
    std::vector<ExprPtr> args;
    // "()" gives no arguments at all, whereas "(,)" gives two omitted ones.
    if (m_tok.kind == Tok::RParen) {
        advance();
        return args;
    }
    for (;;) {
        // An empty place is kept as null, so F(1, , 2) has three arguments and F(1, ) has two.
        // Code that uses the list must test for null.
        if (m_tok.kind == Tok::Comma || m_tok.kind == Tok::RParen)
            args.push_back(nullptr);
        else
            args.push_back(parseExpr());
        if (m_tok.kind == Tok::Comma) {
            advance();
            continue;
        }
        expect(Tok::RParen, ErrExpectedRParen);
        return args;
    }
}

} // namespace lmf::vbscript
