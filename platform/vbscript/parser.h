#pragma once

#include "ast.h"
#include "scanner.h"

#include <memory>

namespace lmf::vbscript {

inline constexpr int kMaxParseDepth = 200;     // nested expressions and blocks

// Turns source text into a Chunk; names stay unresolved (see Interpreter).
// Throws CompileError at the first fault.
class Parser
{
public:
    explicit Parser(const QString &source, int firstLine = 1);

    std::unique_ptr<Chunk> parseProgram();
    // A single expression (Eval).
    std::unique_ptr<Chunk> parseExpressionChunk();

private:
    struct DepthGuard
    {
        explicit DepthGuard(Parser &p);
        ~DepthGuard() { --m_p.m_depth; }
        Parser &m_p;
    };

    void advance();
    [[noreturn]] void fail(int number) const;
    bool isKw(Kw k) const { return m_tok.kind == Tok::Identifier && m_tok.kw == k; }
    bool accept(Kw k);
    void expect(Kw k, int error);
    void expect(Tok t, int error);
    bool atStatementEnd() const;
    Kw peekKw() const;   // the word after the current token
    void expectStatementEnd();
    void skipNewlines();
    QString expectName();        // a name that may be declared
    QString expectMemberName();  // any word after "."

    void parseTopLevelItem();
    void parseClass();
    void parseProcedure(bool isPublic, bool isDefault, ClassDecl *cls, bool nested = false);
    void parseDeclarations(bool isPublic, ClassDecl *cls);   // Dim/Public/Private lists
    void parseConst();
    void parseClassConst(bool isPublic, ClassDecl *cls);
    // A field (or Const member) of the class; its number.
    int addField(ClassDecl *cls, const QString &name, bool isPublic, bool isConst, int line);

    Block parseBlock(std::initializer_list<Kw> terminators, int errorAtEnd);
    StmtPtr parseStatement();
    StmtPtr parseIf();
    StmtPtr parseSelect();
    StmtPtr parseFor();
    StmtPtr parseDo();
    StmtPtr parseWhile();
    StmtPtr parseExit();
    StmtPtr parseReDim();
    StmtPtr parseOnError();
    StmtPtr parseWith();
    StmtPtr parseAssignOrCall(bool isSet, bool isCall);
    Block parseInlineStatements();

    ExprPtr parseExpr(int minPrec = 0);
    ExprPtr parseBinaryRest(ExprPtr left, int minPrec);
    ExprPtr parseUnary();
    ExprPtr parsePrimary();
    ExprPtr parsePostfix(ExprPtr base);
    ExprPtr parseTarget();       // a variable, member or call chain
    std::vector<ExprPtr> parseArgList();   // after "(" up to and with ")"
    IdentExpr *newIdent(const QString &name, int line);
    ExprPtr makeIdent(const QString &name, int line);
    void declareLocal(const QString &name, bool isConst, int line);
    ExprPtr withObject(int line);

    Scanner m_scanner;
    Token m_tok;
    std::unique_ptr<Chunk> m_chunk;
    Scope *m_scope = nullptr;
    QSet<QString> m_globalNames;
    std::vector<ExprPtr *> m_withSlots;   // innermost last
    int m_depth = 0;
    int m_forDepth = 0;
    int m_doDepth = 0;
};

} // namespace lmf::vbscript
