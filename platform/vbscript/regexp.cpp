/*
 * Implements a scriptable regular expression object on top of QRegularExpression. Property writes
 * only store the pattern text or a flag and mark the compiled form stale; Test, Execute and
 * Replace fetch it through compiled(), which translates the script syntax to PCRE and rebuilds
 * when needed. Execute wraps its results in list and match objects that hold their own copies of
 * text and groups, so they stay the same when the pattern changes later. Replace stitches its
 * result together from the unmatched stretches of the subject and the expanded replacement text.
 */
#include "regexp.h"

#include "errors.h"

#include <initializer_list>
#include <utility>

namespace lmf::vbscript {

namespace {

// An object argument is replaced by its default value before conversion. The index is not checked
// here, so callers must check the argument count first.
Value plainArg(Args a, size_t i)
{
    const Value &v = *a[i];
    return v.isObject() ? defaultValue(v) : v;
}

QString textArg(Args a, size_t i)
{
    return toStr(plainArg(a, i));
}

// A member's id from its name, ignoring case; kNoMember when the table lacks it.
int idFromTable(const QString &name, std::initializer_list<std::pair<QLatin1StringView, int>> table)
{
    for (const auto &[member, id] : table)
        if (name.compare(member, Qt::CaseInsensitive) == 0)
            return id;
    return Object::kNoMember;
}

void requireArgs(Args a, size_t n)
{
    if (a.size() != n)
        throwError(ErrWrongArgCount);
}

// A read-only list of values with Count and Item (the default member).
class ListObject : public Object
{
public:
    // Item shares the id of the default member, so "list(0)" and "list.Item(0)" take the same path
    // through invoke.
    enum { kItem = kDefaultMember, kCount = 1 };
    ListObject(QString typeName, std::vector<Value> items) : m_type(std::move(typeName)), m_items(std::move(items)) {}
    QString typeName() const override { return m_type; }
    int memberId(const QString &name) override
    {
        return idFromTable(name, {{QLatin1StringView("item"), kItem}, {QLatin1StringView("count"), kCount}});
    }
    Value invoke(int id, Invoke kind, Args args) override
    {
        if (kind != Invoke::Get)
            throwError(ErrNoMember);
        if (id == kCount) {
            requireArgs(args, 0);
            return Value::longValue(int32_t(m_items.size()));
        }
        if (id != kItem)
            throwError(ErrNoMember);
        if (args.size() != 1)
            throwError(ErrWrongArgCount);
        const int32_t i = toLong(plainArg(args, 0));
        // Indexes count from zero: with three items 0 to 2 are valid, while -1 and 3 raise
        // ErrInvalidCall.
        if (i < 0 || size_t(i) >= m_items.size())
            throwError(ErrInvalidCall);
        return m_items[size_t(i)];
    }
    bool enumerate(std::vector<Value> &items) override
    {
        // Assignment replaces whatever the caller's vector held, and the caller gets a copy that
        // does not depend on this list.
        items = m_items;
        return true;
    }

private:
    QString m_type;
    std::vector<Value> m_items;
};

class MatchObject final : public Object
{
public:
    enum { kValue = kDefaultMember, kFirstIndex = 1, kLength = 2, kSubMatches = 3 };
    // The index is a zero-based offset in UTF-16 units, as is the length: "b+" in "abbc" gives
    // FirstIndex 1 and Length 2.
    MatchObject(QString value, qsizetype index, std::vector<Value> groups)
        : m_value(std::move(value)), m_index(index), m_groups(std::move(groups))
    {
    }
    QString typeName() const override { return QStringLiteral("IMatch2"); }
    int memberId(const QString &name) override
    {
        return idFromTable(name, {{QLatin1StringView("value"), kValue}, {QLatin1StringView("firstindex"), kFirstIndex},
                                  {QLatin1StringView("length"), kLength}, {QLatin1StringView("submatches"), kSubMatches}});
    }
    Value invoke(int id, Invoke kind, Args args) override
    {
        if (kind != Invoke::Get)
            throwError(ErrNoMember);
        // Handled ahead of the argument check because this member alone accepts arguments. Each
        // read builds a new list from a copy of the groups, in which item 0 is capture group 1.
        if (id == kSubMatches) {
            // "m.SubMatches(0)": arguments go to the collection's Item.
            Value list = Value::object(new ListObject(QStringLiteral("ISubMatches"), m_groups));
            return args.empty() ? list : list.obj()->invoke(kDefaultMember, Invoke::Get, args);
        }
        requireArgs(args, 0);
        switch (id) {
        case kValue: return Value::string(m_value);
        case kFirstIndex: return Value::longValue(int32_t(m_index));
        case kLength: return Value::longValue(int32_t(m_value.size()));
        default: throwError(ErrNoMember);
        }
    }

private:
    QString m_value;
    qsizetype m_index;
    std::vector<Value> m_groups;
};

// Expects a successful match. The group count comes from the pattern and not from the match, so
// trailing groups that took no part keep their place: "(a)|(b)" on "a" gives "a" and Empty.
Value matchValue(const QRegularExpressionMatch &m)
{
    std::vector<Value> groups;
    const int count = m.regularExpression().captureCount();
    for (int g = 1; g <= count; ++g) {
        // A group that took no part in the match is Empty, one that matched nothing "".
        if (m.capturedStart(g) < 0)
            groups.emplace_back();
        else
            groups.push_back(Value::string(m.captured(g)));
    }
    return Value::object(new MatchObject(m.captured(0), m.capturedStart(0), std::move(groups)));
}

enum Member { kPattern = 1, kIgnoreCase, kGlobal, kMultiline, kTest, kExecute, kReplace };

} // namespace

QString translatePattern(const QString &pattern, bool multiline)
{
    QString out;
    out.reserve(pattern.size() + 8);
    bool inClass = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        // An escape is consumed as a pair before the other tests, inside classes too, so "\]" does
        // not close a class and "\$" is not rewritten. A lone backslash at the end is copied and
        // makes the compile fail.
        if (c == QLatin1Char('\\') && i + 1 < pattern.size()) {
            const QChar n = pattern[i + 1];
            if (n == QLatin1Char('u') && i + 5 < pattern.size()) {
                bool ok = false;
                pattern.mid(i + 2, 4).toUInt(&ok, 16);
                if (ok) {
                    out += QStringLiteral("\\x{") + pattern.mid(i + 2, 4) + QLatin1Char('}');
                    i += 5;
                    continue;
                }
            }
            out += c;
            out += n;
            ++i;
            continue;
        }
        if (inClass) {
            if (c == QLatin1Char(']'))
                inClass = false;
            out += c;
            continue;
        }
        if (c == QLatin1Char('[')) {
            inClass = true;
            out += c;
            // "]" first in a class is a character in PCRE, but ends an empty class here.
            if (i + 1 < pattern.size() && pattern[i + 1] == QLatin1Char(']')) {
                // With the "[" already written this makes "[^\s\S]", a class that no character can
                // match.
                out += QStringLiteral("^\\s\\S]");
                inClass = false;
                ++i;
            } else if (i + 2 < pattern.size() && pattern[i + 1] == QLatin1Char('^') && pattern[i + 2] == QLatin1Char(']')) {
                // "[^]" becomes "[\s\S]", which matches any character, line breaks included.
                out += QStringLiteral("\\s\\S]");
                inClass = false;
                i += 2;
            }
            continue;
        }
        // In PCRE a plain "$" also matches before a final line break, so "a$" would match "a\n";
        // "\z" matches only at the very end. In multiline mode "$" is kept, which is why the
        // translation depends on that flag.
        if (c == QLatin1Char('$') && !multiline) {
            out += QStringLiteral("\\z");
            continue;
        }
        out += c;
    }
    return out;
}

QString expandReplacement(const QString &replacement, const QRegularExpressionMatch &m, const QString &subject)
{
    const int groups = m.regularExpression().captureCount();
    QString out;
    for (qsizetype i = 0; i < replacement.size(); ++i) {
        const QChar c = replacement[i];
        // A "$" with nothing after it stands for itself.
        if (c != QLatin1Char('$') || i + 1 >= replacement.size()) {
            out += c;
            continue;
        }
        const QChar n = replacement[i + 1];
        if (n == QLatin1Char('$')) {
            out += QLatin1Char('$');
            ++i;
        } else if (n == QLatin1Char('&')) {
            out += m.captured(0);
            ++i;
        } else if (n == QLatin1Char('`')) {
            // Both this and the "$'" case refer to the whole subject, not to the part since the
            // last match: for "b" in "abc" they give "a" and "c".
            out += subject.left(m.capturedStart(0));
            ++i;
        } else if (n == QLatin1Char('\'')) {
            out += subject.mid(m.capturedEnd(0));
            ++i;
        } else if (n.isDigit() && n != QLatin1Char('0')) {
            // Two digits when they name a group, else one; else the text stays.
            int number = n.digitValue();
            qsizetype used = 1;
            if (i + 2 < replacement.size() && replacement[i + 2].isDigit()) {
                // With 12 groups "$12" is group 12; with 3 groups it is group 1 followed by a
                // literal "2".
                const int two = number * 10 + replacement[i + 2].digitValue();
                if (two <= groups) {
                    number = two;
                    used = 2;
                }
            }
            // Only the "$" is written here; the next turns of the loop copy the digits, so "$5"
            // with two groups stays "$5".
            if (number > groups) {
                out += c;
                continue;
            }
            out += m.captured(number);
            i += used;
        } else {
            out += c;
        }
    }
    return out;
}

int RegExpObject::memberId(const QString &name)
{
    return idFromTable(name, {{QLatin1StringView("pattern"), kPattern}, {QLatin1StringView("ignorecase"), kIgnoreCase},
                              {QLatin1StringView("global"), kGlobal}, {QLatin1StringView("multiline"), kMultiline},
                              {QLatin1StringView("test"), kTest}, {QLatin1StringView("execute"), kExecute},
                              {QLatin1StringView("replace"), kReplace}});
}

// Syntax errors surface here, on use, and not when the pattern is assigned. The reference is to
// m_re itself, which the next rebuild overwrites.
const QRegularExpression &RegExpObject::compiled()
{
    if (m_dirty) {
        QRegularExpression::PatternOptions options = QRegularExpression::NoPatternOption;
        if (m_ignoreCase)
            options |= QRegularExpression::CaseInsensitiveOption;
        if (m_multiline)
            options |= QRegularExpression::MultilineOption;
        m_re = QRegularExpression(translatePattern(m_pattern, m_multiline), options);
        // Cleared before the validity check, so a bad pattern raises the error on each use without
        // being compiled again, until a property write marks it stale.
        m_dirty = false;
    }
    if (!m_re.isValid())
        throwError(ErrRegExpSyntax);
    return m_re;
}

Value RegExpObject::invoke(int id, Invoke kind, Args args)
{
    // Shared read and write path for the boolean properties. Any kind other than Get counts as a
    // write, and only a real change of value forces a rebuild.
    auto flag = [&](bool &field) -> Value {
        if (kind == Invoke::Get) {
            requireArgs(args, 0);
            return Value::boolean(field);
        }
        requireArgs(args, 1);
        const bool b = toBool(plainArg(args, 0));
        if (b != field) {
            field = b;
            m_dirty = true;
        }
        return Value();
    };
    switch (id) {
    case kPattern:
        if (kind == Invoke::Get) {
            requireArgs(args, 0);
            return Value::string(m_pattern);
        }
        requireArgs(args, 1);
        // Stored untranslated, so that reading the property returns the text that was set.
        m_pattern = textArg(args, 0);
        m_dirty = true;
        return Value();
    case kIgnoreCase: return flag(m_ignoreCase);
    case kGlobal: return flag(m_global);
    case kMultiline: return flag(m_multiline);
    default: break;
    }
    // The properties have returned by now; what remains are methods, which cannot be assigned to.
    if (kind != Invoke::Get)
        throwError(ErrNoMember);
    switch (id) {
    case kTest: {
        requireArgs(args, 1);
        const QString subject = textArg(args, 0);
        return Value::boolean(compiled().match(subject).hasMatch());
    }
    case kExecute: {
        requireArgs(args, 1);
        const QString subject = textArg(args, 0);
        const QRegularExpression &re = compiled();
        std::vector<Value> matches;
        if (m_global) {
            // The iterator moves on after an empty match, so the loop ends even for "x*", which on
            // "ab" yields empty matches at 0, 1 and 2.
            QRegularExpressionMatchIterator it = re.globalMatch(subject);
            while (it.hasNext()) {
                if (qsizetype(matches.size()) >= kMaxArrayElements)
                    throwError(ErrOutOfMemory);
                matches.push_back(matchValue(it.next()));
            }
        } else {
            // Without a match the script still gets a list, with Count 0.
            const QRegularExpressionMatch m = re.match(subject);
            if (m.hasMatch())
                matches.push_back(matchValue(m));
        }
        return Value::object(new ListObject(QStringLiteral("IMatchCollection2"), std::move(matches)));
    }
    case kReplace: {
        requireArgs(args, 2);
        const QString subject = textArg(args, 0);
        const QString replacement = textArg(args, 1);
        const QRegularExpression &re = compiled();
        QString out;
        qsizetype last = 0;
        // Appends the text between the previous match and this one, then the replacement. For "\d"
        // replaced by "-" in "a1b2", the first call adds "a-" and sets last to 2, the second adds
        // "b-" and sets it to 4. Checking the size per match stops runaway growth early.
        auto one = [&](const QRegularExpressionMatch &m) {
            out += QStringView(subject).mid(last, m.capturedStart(0) - last);
            out += expandReplacement(replacement, m, subject);
            last = m.capturedEnd(0);
            if (out.size() > kMaxStringLength)
                throwError(ErrOutOfStringSpace);
        };
        if (m_global) {
            QRegularExpressionMatchIterator it = re.globalMatch(subject);
            while (it.hasNext())
                one(it.next());
        } else {
            const QRegularExpressionMatch m = re.match(subject);
            if (m.hasMatch())
                one(m);
        }
        // Adds the tail after the last match; with no match last is still 0 and the subject comes
        // back unchanged. The tail can itself exceed the limit, hence the second check.
        out += QStringView(subject).mid(last);
        if (out.size() > kMaxStringLength)
            throwError(ErrOutOfStringSpace);
        return Value::string(std::move(out));
    }
    default:
        throwError(ErrNoMember);
    }
}

} // namespace lmf::vbscript
