#pragma once

#include "value.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <memory>
#include <vector>

namespace lmf::vbscript {

inline constexpr int kMaxLocals = 1 << 15;   // variables of one procedure

class Interpreter;
class ClassInstance;
struct ProcDecl;
struct ClassDecl;
struct ChunkLinks;

// One running procedure (or global code). Slots are pointers so that ByRef
// parameters can point at the caller's variables.
struct Frame
{
    Interpreter *in = nullptr;
    Value **vars = nullptr;
    ClassInstance *me = nullptr;
    const ProcDecl *proc = nullptr;
    ChunkLinks *links = nullptr;   // what the names of the running code mean
    // Of the chunk defining proc: Eval and Execute swap `links` for their
    // own while they run, so nested ones find the procedure's locals here.
    ChunkLinks *procLinks = nullptr;
    Frame *caller = nullptr;
    int line = 0;
    bool resumeNext = false;
};

enum class Flow : uint8_t { Normal, ExitDo, ExitFor, ExitProc };

enum class ExprKind : uint8_t { Literal, Ident, Call, Member, Unary, Binary, New, Me, Paren, Unqualified };

struct Expr
{
    explicit Expr(ExprKind k, int l) : kind(k), line(l) {}
    virtual ~Expr() = default;
    virtual Value eval(Frame &f) = 0;
    // The variable behind the expression, for ByRef and assignment; null
    // when the expression is no plain variable.
    virtual Value *ref(Frame &) { return nullptr; }
    const ExprKind kind;
    int line;
};
using ExprPtr = std::unique_ptr<Expr>;

struct LiteralExpr final : Expr
{
    LiteralExpr(Value v, int line) : Expr(ExprKind::Literal, line), value(std::move(v)) {}
    Value eval(Frame &) override { return value; }
    Value value;
};

// What a name turned out to mean once the whole chunk was read.
enum class Bind : uint8_t { Unresolved, Local, Global, Field, Proc, Method, Builtin, Constant, NamedItem, Dynamic };

// What one name of a chunk means in one interpreter. Linking fills these in
// a table of the interpreter's own, never in the tree, so that one parsed
// chunk can run in many interpreters, on several threads at once.
struct Binding
{
    Bind bind = Bind::Unresolved;
    bool isConst = false;
    int index = -1;            // slot, field, member, builtin or named item; for Dynamic the fallback local
    Value *global = nullptr;
    const ProcDecl *proc = nullptr;
    ChunkLinks *procLinks = nullptr;   // Proc: the links of the chunk defining it
    Value constant;
    uint32_t missGeneration = 0;   // Dynamic: global table generation of the last failed lookup
};

struct IdentExpr final : Expr
{
    IdentExpr(QString n, int line) : Expr(ExprKind::Ident, line), name(std::move(n)), lname(name.toLower()) {}
    Value eval(Frame &f) override;
    Value *ref(Frame &f) override;
    inline Binding &binding(const Frame &f) const;
    QString name;
    QString lname;
    int slot = -1;             // this name's entry in ChunkLinks::idents
    bool isCallee = false;     // followed by an argument list in parentheses
    bool declareIfMissing = false;
};

struct CallExpr final : Expr
{
    CallExpr(ExprPtr c, std::vector<ExprPtr> a, int line)
        : Expr(ExprKind::Call, line), callee(std::move(c)), args(std::move(a)) {}
    Value eval(Frame &f) override;
    ExprPtr callee;
    std::vector<ExprPtr> args;   // null for an argument left out
};

struct MemberExpr final : Expr
{
    MemberExpr(ExprPtr o, QString n, int line)
        : Expr(ExprKind::Member, line), object(std::move(o)), name(std::move(n)), lname(name.toLower()) {}
    Value eval(Frame &f) override;
    ExprPtr object;
    QString name;
    QString lname;
};

struct UnaryExpr final : Expr
{
    UnaryExpr(bool n, ExprPtr o, int line) : Expr(ExprKind::Unary, line), isNot(n), operand(std::move(o)) {}
    Value eval(Frame &f) override;
    bool isNot;
    ExprPtr operand;
};

struct BinaryExpr final : Expr
{
    BinaryExpr(BinOp o, ExprPtr l, ExprPtr r, int line);
    ~BinaryExpr() override;
    Value eval(Frame &f) override;
    Value apply(const Value &a, const Value &b) const;
    BinOp op;
    ExprPtr left, right;
    bool leftLiteral = false;    // a numeric constant in the source
    bool rightLiteral = false;
};

struct NewExpr final : Expr
{
    NewExpr(QString n, int line) : Expr(ExprKind::New, line), name(std::move(n)), lname(name.toLower()) {}
    Value eval(Frame &f) override;
    QString name;
    QString lname;
};

struct MeExpr final : Expr
{
    explicit MeExpr(int line) : Expr(ExprKind::Me, line) {}
    Value eval(Frame &f) override;
};

// "(x)": the value of x, never x itself, so a ByRef parameter gets a copy.
struct ParenExpr final : Expr
{
    ParenExpr(ExprPtr e, int line) : Expr(ExprKind::Paren, line), inner(std::move(e)) {}
    Value eval(Frame &f) override { return inner->eval(f); }
    ExprPtr inner;
};

// ".member" outside any With: compiles, fails with 505 when reached.
struct UnqualifiedExpr final : Expr
{
    explicit UnqualifiedExpr(int line) : Expr(ExprKind::Unqualified, line) {}
    Value eval(Frame &f) override;
};

struct Stmt
{
    explicit Stmt(int l) : line(l) {}
    virtual ~Stmt() = default;
    virtual Flow exec(Frame &f) = 0;
    int line;
};
using StmtPtr = std::unique_ptr<Stmt>;
using Block = std::vector<StmtPtr>;

struct AssignStmt final : Stmt
{
    AssignStmt(ExprPtr t, ExprPtr v, bool set, int line)
        : Stmt(line), target(std::move(t)), value(std::move(v)), isSet(set) {}
    Flow exec(Frame &f) override;
    ExprPtr target;
    ExprPtr value;
    bool isSet;
    bool isInitializer = false;   // Const: allowed to write a constant
    int appendIndex = -1;   // "s = s & x": entry in ChunkLinks::appendInPlace
};

struct CallStmt final : Stmt
{
    CallStmt(ExprPtr c, int line) : Stmt(line), call(std::move(c)) {}
    Flow exec(Frame &f) override;
    ExprPtr call;
};

struct IfStmt final : Stmt
{
    using Stmt::Stmt;
    Flow exec(Frame &f) override;
    std::vector<std::pair<ExprPtr, Block>> branches;
    Block elseBlock;
};

struct CaseItem
{
    enum Kind { Value, Range, Is } kind = Value;
    ExprPtr a, b;
    BinOp op = BinOp::Eq;
    bool literal = false;   // a numeric constant
};

struct SelectStmt final : Stmt
{
    using Stmt::Stmt;
    Flow exec(Frame &f) override;
    struct Case
    {
        std::vector<CaseItem> items;
        Block body;
    };
    ExprPtr test;
    std::vector<Case> cases;
    bool hasElse = false;
    Block elseBlock;
};

struct ForStmt final : Stmt
{
    using Stmt::Stmt;
    Flow exec(Frame &f) override;
    ExprPtr var, from, to, step;
    Block body;
};

struct ForEachStmt final : Stmt
{
    using Stmt::Stmt;
    Flow exec(Frame &f) override;
    ExprPtr var, collection;
    Block body;
};

struct DoStmt final : Stmt
{
    using Stmt::Stmt;
    Flow exec(Frame &f) override;
    ExprPtr cond;          // null: loop forever
    bool until = false;
    bool atTop = true;
    bool isWend = false;   // While...Wend: Exit Do belongs to an outer loop
    Block body;
};

struct ExitStmt final : Stmt
{
    ExitStmt(Flow fl, int line) : Stmt(line), flow(fl) {}
    Flow exec(Frame &) override { return flow; }
    Flow flow;
};

struct ReDimStmt final : Stmt
{
    using Stmt::Stmt;
    Flow exec(Frame &f) override;
    bool preserve = false;
    struct Target
    {
        ExprPtr var;
        std::vector<ExprPtr> bounds;
    };
    std::vector<Target> targets;
};

// Dim with bounds (fixed array) or "()" (dynamic array without storage).
struct DimArrayStmt final : Stmt
{
    using Stmt::Stmt;
    Flow exec(Frame &f) override;
    ExprPtr var;
    std::vector<int32_t> counts;   // empty for "()"
};

struct EraseStmt final : Stmt
{
    using Stmt::Stmt;
    Flow exec(Frame &f) override;
    std::vector<ExprPtr> vars;
};

struct OnErrorStmt final : Stmt
{
    OnErrorStmt(bool r, int line) : Stmt(line), resumeNext(r) {}
    Flow exec(Frame &f) override;
    bool resumeNext;
};

struct WithStmt final : Stmt
{
    using Stmt::Stmt;
    Flow exec(Frame &f) override;
    ExprPtr slot;    // hidden variable that ".member" reads
    ExprPtr object;
    Block body;
};

struct ProcDecl
{
    enum Kind { Sub, Function, PropertyGet, PropertyLet, PropertySet } kind = Sub;
    struct Param
    {
        QString name;
        bool byRef = true;
    };
    QString name;
    QString lname;
    std::vector<Param> params;
    Block prologue;      // constants and fixed arrays, run on entry
    Block body;
    int slotCount = 1;   // slot 0 holds the result, then parameters and declared locals
    QHash<QString, int> localNames;
    QSet<QString> constNames;
    const ClassDecl *cls = nullptr;
    int index = 0;       // entry in ChunkLinks::procs
    bool isPublic = true;
    bool isDefault = false;
    int line = 0;
    bool returnsValue() const { return kind == Function || kind == PropertyGet; }
};

struct ClassMember
{
    enum Kind { Field, Method, Property } kind = Field;
    QString name;
    int field = -1;
    ProcDecl *method = nullptr;
    ProcDecl *get = nullptr, *let = nullptr, *set = nullptr;
    bool isPublic = true;
    bool isConst = false;   // a Const field
};

struct ClassDecl
{
    QString name;
    QString lname;
    std::vector<ClassMember> members;
    QHash<QString, int> memberIndex;
    int defaultMember = -1;
    int fieldCount = 0;
    std::vector<std::pair<int, std::vector<int32_t>>> fieldArrays;   // field, counts (empty: "()")
    std::vector<std::pair<int, Value>> fieldConstants;   // field, value
    std::vector<std::unique_ptr<ProcDecl>> procs;
    ProcDecl *initialize = nullptr;
    ProcDecl *terminate = nullptr;
};

// Names used in one procedure or in global code, resolved after parsing.
struct Scope
{
    ProcDecl *proc = nullptr;     // null: global code
    const ClassDecl *cls = nullptr;
    std::vector<IdentExpr *> idents;
    int hiddenCount = 0;
    bool noNewLocals = false;   // Execute/Eval inside a running procedure
};

struct GlobalDecl
{
    QString name;
    bool isConst = false;
    int line = 0;
};

// One piece of source: a script, code added later, or an Execute/Eval text.
struct Chunk
{
    std::vector<std::unique_ptr<ProcDecl>> procs;
    std::vector<std::unique_ptr<ClassDecl>> classes;
    std::vector<GlobalDecl> globals;
    std::vector<std::unique_ptr<Scope>> scopes;   // [0] is the chunk's global code
    Block prologue;
    Block body;
    ExprPtr expression;    // Eval
    std::vector<AssignStmt *> appendCandidates;   // "s = s & x"
    int identCount = 0;
    int procCount = 0;   // procedures and class procedures
    bool optionExplicit = false;
    bool keep() const { return !procs.empty() || !classes.empty(); }
};

// A procedure's locals as linking found them in one interpreter.
struct ProcLinks
{
    int slotCount = 1;
    QHash<QString, int> addedNames;      // ReDim and the like of undeclared names
    QHash<QString, int> implicitNames;   // undeclared names used without Option Explicit
};

// Everything linking decided about one chunk in one interpreter.
struct ChunkLinks
{
    std::vector<Binding> idents;         // by IdentExpr::slot
    std::vector<ProcLinks> procs;        // by ProcDecl::index
    std::vector<uint8_t> appendInPlace;  // by AssignStmt::appendIndex: x free of calls into script
};

Binding &IdentExpr::binding(const Frame &f) const
{
    return f.links->idents[size_t(slot)];
}

} // namespace lmf::vbscript
