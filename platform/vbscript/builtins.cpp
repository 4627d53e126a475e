// The runtime library: finding built-in functions by name, and the constants.
#include "builtins.h"

#include <QHash>
#include <QSet>

#include <vector>

namespace lmf::vbscript {

namespace {

// The position in this joined list is the index that the functions below exchange, so the first
// number function comes right after the last string function. The list is built once, on first
// use, and never changed, which keeps indexes and the references from builtinAt valid.
const std::vector<BuiltinInfo> &allBuiltins()
{
    static const std::vector<BuiltinInfo> all = [] {
        std::vector<BuiltinInfo> v;
        for (auto part : {stringFunctions(), numberFunctions(), dateFunctions(), objectFunctions()})
            v.insert(v.end(), part.begin(), part.end());
        return v;
    }();
    return all;
}

} // namespace

// The match is exact, with no case folding here, so callers pass the name already in lower case.
// An unknown name gives -1.
int findBuiltin(const QString &lname)
{
    static const QHash<QString, int> index = [] {
        QHash<QString, int> h;
        // If two parts listed the same name, the later entry would replace the earlier one in the
        // hash.
        for (int i = 0; i < int(allBuiltins().size()); ++i)
            h.insert(QString::fromLatin1(allBuiltins()[size_t(i)].name), i);
        return h;
    }();
    return index.value(lname, -1);
}

// The index must be one that findBuiltin returned, and not its -1: the access is not
// range-checked.
const BuiltinInfo &builtinAt(int index)
{
    return allBuiltins()[size_t(index)];
}

bool isConversionBuiltin(int index)
{
    static const QSet<int> conversions = [] {
        QSet<int> s;
        for (const char *name : {"cbool", "cbyte", "ccur", "cdate", "cdbl", "cint", "clng", "csng", "cstr"})
            s.insert(findBuiltin(QString::fromLatin1(name)));
        return s;
    }();
    return conversions.contains(index);
}

// Expects a lower-case name, like findBuiltin. When there is no such constant, out keeps its
// previous value.
bool findBuiltinConstant(const QString &lname, Value &out)
{
    static const QHash<QString, Value> constants = [] {
        QHash<QString, Value> c;
        auto num = [&](const char *name, int32_t v) { c.insert(QString::fromLatin1(name), Value::wholeNumber(v)); };
        auto text = [&](const char *name, const QString &v) { c.insert(QString::fromLatin1(name), Value::string(v)); };
        text("vbcrlf", QStringLiteral("\r\n"));
        text("vbnewline", QStringLiteral("\r\n"));
        text("vbcr", QStringLiteral("\r"));
        text("vblf", QStringLiteral("\n"));
        text("vbtab", QStringLiteral("\t"));
        text("vbnullstring", QString());
        // One character with code 0, so its length is 1.
        text("vbnullchar", QString(QChar(0)));
        text("vbformfeed", QStringLiteral("\f"));
        text("vbverticaltab", QStringLiteral("\v"));
        text("vbback", QStringLiteral("\b"));
        // These two are Integers, not Booleans.
        c.insert(QStringLiteral("vbtrue"), Value::integer(-1));
        c.insert(QStringLiteral("vbfalse"), Value::integer(0));
        num("vbusedefault", -2);
        num("vbbinarycompare", 0); num("vbtextcompare", 1); num("vbdatabasecompare", 2);
        // Message box options are made to be added, one from each group: vbyesno + vbquestion +
        // vbdefaultbutton2 is 4 + 32 + 256 = 292.
        num("vbokonly", 0); num("vbokcancel", 1); num("vbabortretryignore", 2); num("vbyesnocancel", 3);
        num("vbyesno", 4); num("vbretrycancel", 5); num("vbcritical", 16); num("vbquestion", 32);
        num("vbexclamation", 48); num("vbinformation", 64); num("vbdefaultbutton1", 0);
        num("vbdefaultbutton2", 256); num("vbdefaultbutton3", 512); num("vbdefaultbutton4", 768);
        num("vbapplicationmodal", 0); num("vbsystemmodal", 4096);
        num("vbok", 1); num("vbcancel", 2); num("vbabort", 3); num("vbretry", 4); num("vbignore", 5);
        num("vbyes", 6); num("vbno", 7);
        num("vbusesystemdayofweek", 0); num("vbsunday", 1); num("vbmonday", 2); num("vbtuesday", 3);
        num("vbwednesday", 4); num("vbthursday", 5); num("vbfriday", 6); num("vbsaturday", 7);
        num("vbusesystem", 0); num("vbfirstjan1", 1); num("vbfirstfourdays", 2); num("vbfirstfullweek", 3);
        num("vbgeneraldate", 0); num("vblongdate", 1); num("vbshortdate", 2); num("vblongtime", 3);
        num("vbshorttime", 4);
        num("vbempty", 0); num("vbnull", 1); num("vbinteger", 2); num("vblong", 3); num("vbsingle", 4);
        num("vbdouble", 5); num("vbcurrency", 6); num("vbdate", 7); num("vbstring", 8); num("vbobject", 9);
        num("vberror", 10); num("vbboolean", 11); num("vbvariant", 12); num("vbdataobject", 13);
        // vbarray is added to an element type: an array of Variants is 8192 + 12 = 8204.
        num("vbdecimal", 14); num("vbbyte", 17); num("vbarray", 8192);
        // The cast gives the negative Long -2147221504. Its upper half differs from the runtime
        // facility, so fromAutomationNumber leaves vbobjecterror + 1 whole.
        c.insert(QStringLiteral("vbobjecterror"), Value::longValue(int32_t(0x80040000u)));
        // Colours are Long whatever their size, even vbblack. Red is in the lowest byte, then
        // green, then blue: vbyellow is 255 + 65280 = 65535.
        auto colour = [&](const char *name, int32_t v) { c.insert(QString::fromLatin1(name), Value::longValue(v)); };
        colour("vbblack", 0); colour("vbred", 255); colour("vbgreen", 65280); colour("vbblue", 16711680);
        colour("vbwhite", 16777215); colour("vbyellow", 65535); colour("vbmagenta", 16711935);
        colour("vbcyan", 16776960);
        num("vbmsgboxhelpbutton", 16384); num("vbmsgboxsetforeground", 65536); num("vbmsgboxright", 524288);
        num("vbmsgboxrtlreading", 1048576);
        return c;
    }();
    auto it = constants.find(lname);
    if (it == constants.end())
        return false;
    out = *it;
    return true;
}

} // namespace lmf::vbscript
