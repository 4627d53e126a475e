// Built-ins for objects, code given as text, locale and dialogs.
#include "builtins.h"
#include "regexp.h"


namespace lmf::vbscript {

namespace {

using namespace builtin;

// ---- objects, code and dialogs ----

Value fnCreateObject(Interpreter &in, Args a)
{
    // CreateObject answers this one name itself, in any letter case; other names go to the host's
    // objectFactory hook, and with no hook installed they fail.
    const QString progId = str(a, 0);
    // Built into the language, whatever classes the script or registry have.
    if (progId.compare(QLatin1String("VBScript.RegExp"), Qt::CaseInsensitive) == 0)
        return Value::object(new RegExpObject);
    if (!in.objectFactory)
        throwError(ErrCannotCreate, progId);
    Value v = in.objectFactory(progId);
    // A factory can also report failure by returning a plain value or Nothing. Both become
    // ErrCannotCreate here, so a caller that gets a result has a live object.
    if (!v.isObject() || !v.obj())
        throwError(ErrCannotCreate, progId);
    return v;
}

// GetRef: a procedure as an object whose default member calls it, for
// handlers that natives call later.
class ProcRef final : public Object
{
public:
    ProcRef(std::shared_ptr<Interpreter *> in, Interpreter::LinkedProc proc) : m_in(std::move(in)), m_proc(proc) {}
    QString typeName() const override { return QStringLiteral("Object"); }
    // Names are refused outright, which leaves kDefaultMember as the sole way into invoke.
    int memberId(const QString &) override { return kNoMember; }
    Value invoke(int id, Invoke kind, Args args) override
    {
        // The interpreter is reached through a shared cell, not a direct pointer, because a native
        // may hold this object for long. A null in the cell must be caught before the call below
        // dereferences it.
        if (!*m_in)
            throwError(ErrObjectRequired);
        if (id != kDefaultMember || kind != Invoke::Get)
            throwError(ErrNoMember);
        return (*m_in)->callProc(m_proc.decl, m_proc.links, args, nullptr);
    }

private:
    std::shared_ptr<Interpreter *> m_in;
    // Found once by fnGetRef and kept, so a call needs no second lookup by name.
    Interpreter::LinkedProc m_proc;
};

// The code argument of Eval, Execute and GetRef: text only.
QString codeText(Args a)
{
    // Numbers are refused here with a type mismatch, unlike in fnEval, which turns them into text
    // first.
    const Value v = plain(*a[0]);
    if (!v.isString())
        throwError(ErrTypeMismatch);
    return v.str();
}

Value fnGetRef(Interpreter &in, Args a)
{
    const QString name = codeText(a);
    // Lookup uses the lower-case name because procedure names ignore case.
    const Interpreter::LinkedProc p = in.findProc(name.toLower());
    if (!p.decl)
        throwError(ErrInvalidCall, name);
    return Value::object(new ProcRef(in.selfToken(), p));
}

Value fnEval(Interpreter &in, Args a)
{
    // Eval of Null or Empty gives them back; numbers evaluate as their text.
    const Value v = plain(*a[0]);
    if (v.isNull() || v.isEmpty())
        return v;
    return in.evalText(toStr(v));
}

Value fnExecute(Interpreter &in, Args a)
{
    // The flag is the whole difference from fnExecuteGlobal, which passes true.
    in.executeText(codeText(a), false);
    return Value();
}

Value fnExecuteGlobal(Interpreter &in, Args a)
{
    in.executeText(codeText(a), true);
    return Value();
}

// Escape/Unescape: the %XX and %uXXXX forms of text.
Value fnEscape(Interpreter &, Args a)
{
    if (a[0]->isNull())
        return Value::null();
    const QString s = str(a, 0);
    static const QString plainChars = QStringLiteral("@*_+-./");
    QString out;
    for (QChar c : s) {
        // Works on UTF-16 units, so a character beyond U+FFFF comes out as two %u groups. A line
        // feed (10) gives %0A, U+00E9 gives %E9 and U+20AC gives %u20AC; the zero padding keeps
        // the widths that fnUnescape counts on.
        const char16_t u = c.unicode();
        if ((u < 128 && QChar(u).isLetterOrNumber()) || plainChars.contains(c))
            out += c;
        else if (u < 256)
            out += QLatin1Char('%') + QString::number(uint(u), 16).rightJustified(2, QLatin1Char('0')).toUpper();
        else
            out += QStringLiteral("%u") + QString::number(uint(u), 16).rightJustified(4, QLatin1Char('0')).toUpper();
    }
    // One unit can grow into six characters, hence the checked result. fnUnescape's output cannot
    // be longer than its input.
    return checkedString(out);
}

Value fnUnescape(Interpreter &, Args a)
{
    if (a[0]->isNull())
        return Value::null();
    const QString s = str(a, 0);
    QString out;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == QLatin1Char('%')) {
            bool ok = false;
            // Needs six characters from i on, so a %uXXXX at the very end of the text still fits.
            if (i + 5 < s.size() && s[i + 1] == QLatin1Char('u')) {
                const uint u = s.mid(i + 2, 4).toUInt(&ok, 16);
                if (ok && s.mid(i + 2, 4).size() == 4) {
                    out += QChar(char16_t(u));
                    // Five here and one from the loop's ++i step over the six characters.
                    i += 5;
                    continue;
                }
            }
            // A failed %u form arrives here too, but "u" is no hex digit, so the "%" is then
            // copied as it stands and the next characters are read on their own.
            if (i + 2 < s.size()) {
                const uint u = s.mid(i + 1, 2).toUInt(&ok, 16);
                if (ok) {
                    out += QChar(char16_t(u));
                    i += 2;
                    continue;
                }
            }
        }
        out += s[i];
    }
    return Value::string(out);
}

Value fnGetLocale(Interpreter &in, Args)
{
    return Value::longValue(in.locale);
}

// Number and date text stay in the US form whatever the locale (see README).
Value fnSetLocale(Interpreter &in, Args a)
{
    // Taken before any change, since SetLocale returns the previous locale. Without an argument it
    // merely reports it.
    const int32_t old = in.locale;
    if (given(a, 0)) {
        const Value v = plain(*a[0]);
        if (v.isString()) {
            const QString tag = v.str().trimmed().toLower();
            if (tag == QLatin1String("en-us") || tag.isEmpty())
                in.locale = 1033;
            else
                throwError(ErrInvalidCall);
        } else {
            const int32_t id = toLong(v);
            // Text must be blank or en-us, while a number is stored as given, with 0 meaning 1033.
            in.locale = id == 0 ? 1033 : id;
        }
    }
    return Value::longValue(old);
}

Value fnStop(Interpreter &, Args)
{
    return Value();   // no debugger to stop in
}

Value fnMsgBox(Interpreter &in, Args a)
{
    const QString prompt = a[0]->isNull() ? QString() : str(a, 0);
    const int32_t buttons = given(a, 1) ? lng(a, 1) : 0;
    const QString title = given(a, 2) ? str(a, 2) : QStringLiteral("VBScript");
    // With no dialog hook the answer is 1, the value of vbOK, so a script without a user interface
    // carries on.
    if (!in.dialogs.messageBox)
        return Value::integer(1);
    return Value::integer(int16_t(in.dialogs.messageBox(prompt, buttons, title)));
}

Value fnInputBox(Interpreter &in, Args a)
{
    const QString prompt = str(a, 0);
    const QString title = given(a, 1) ? str(a, 1) : QStringLiteral("VBScript");
    const QString def = given(a, 2) ? str(a, 2) : QString();
    if (!in.dialogs.inputBox)
        return Value();
    const std::optional<QString> answer = in.dialogs.inputBox(prompt, title, def);
    // No answer gives Empty, while a blank answer gives a zero-length String, so a script can tell
    // the two apart.
    return answer ? Value::string(*answer) : Value();
}

Value fnRGB(Interpreter &, Args a)
{
    // Negative parts are an error and parts above 255 are clamped: RGB(300, 1, 0) is 255 + 1 * 256
    // + 0 = 511. Red sits in the lowest byte.
    auto part = [&](size_t i) {
        const int32_t v = lng(a, i);
        if (v < 0)
            throwError(ErrInvalidCall);
        return std::min(v, 255);
    };
    return Value::longValue(part(0) + part(1) * 256 + part(2) * 65536);
}

Value fnScriptEngine(Interpreter &, Args) { return Value::string(QStringLiteral("VBScript")); }
Value fnMajor(Interpreter &, Args) { return Value::longValue(5); }
Value fnMinor(Interpreter &, Args) { return Value::longValue(8); }
Value fnBuild(Interpreter &, Args) { return Value::longValue(1); }

// The numbers are the fewest and the most arguments. Several functions read a[0] without testing
// that it is there, so a minimum must not be lowered without adding such a test. Names are in
// lower case.
const BuiltinInfo kTable[] = {
    {"createobject", 1, 2, fnCreateObject, false},
    {"eval", 1, 1, fnEval, false},
    {"getref", 1, 1, fnGetRef, true},
    {"stop", 0, 0, fnStop, true},
    {"escape", 1, 1, fnEscape, true},
    {"unescape", 1, 1, fnUnescape, true},
    {"getlocale", 0, 0, fnGetLocale, true},
    {"setlocale", 0, 1, fnSetLocale, false},
    {"execute", 1, 1, fnExecute, false},
    {"executeglobal", 1, 1, fnExecuteGlobal, false},
    {"msgbox", 1, 5, fnMsgBox, false},
    {"inputbox", 1, 7, fnInputBox, false},
    {"rgb", 3, 3, fnRGB, true},
    {"scriptengine", 0, 0, fnScriptEngine, true},
    {"scriptenginemajorversion", 0, 0, fnMajor, true},
    {"scriptengineminorversion", 0, 0, fnMinor, true},
    {"scriptenginebuildversion", 0, 0, fnBuild, true},
};

} // namespace

// The span points at a static table, so it stays valid for the life of the program.
std::span<const BuiltinInfo> objectFunctions()
{
    return kTable;
}

} // namespace lmf::vbscript
