/*
 * Keeps script-supplied keys and items in a vector in insertion order, with a hash from each live
 * key's text form to its position in that vector. Calls enter through the dispatch table, which
 * reaches a member directly or through a handler that unpacks the arguments. Members that take a
 * key turn it into text with hashKey, look that up in the index, and only then touch the vector.
 * Vector, index and live count must change together: a live entry has exactly one index entry, a
 * hole has none.
 */
#include "dictionary.h"

namespace lmf::scriptingruntime {

namespace av = lmf::automation;
using av::Error;
using av::Result;
using av::Variant;
using av::VarType;

namespace {

constexpr int kKeyExists = 457;       // "This key is already associated with an element of this collection"
constexpr int kElementNotFound = 32811;

Error elementNotFound()
{
    return Error::vb(kElementNotFound, QStringLiteral("Element not found"));
}

// Stored items: an argument arrives as the caller's value (an object stays
// an object, Set or not).
Result<Variant> itemHandler(av::Dispatch &self, std::span<const Variant> a)
{
    // The cast holds because these handlers are registered only in Dictionary's own table, which
    // also declares how many arguments they may index.
    return static_cast<Dictionary &>(self).item(a[0]);
}

Result<Variant> setItemHandler(av::Dispatch &self, std::span<const Variant> a)
{
    auto r = static_cast<Dictionary &>(self).setItem(a[0], a[1]);
    if (!r)
        return r.error();
    return Variant();
}

Result<Variant> addHandler(av::Dispatch &self, std::span<const Variant> a)
{
    auto r = static_cast<Dictionary &>(self).add(a[0], a[1]);
    if (!r)
        return r.error();
    return Variant();
}

Result<Variant> existsHandler(av::Dispatch &self, std::span<const Variant> a)
{
    auto r = static_cast<Dictionary &>(self).exists(a[0]);
    if (!r)
        return r.error();
    return Variant(r.value());
}

Result<Variant> removeHandler(av::Dispatch &self, std::span<const Variant> a)
{
    auto r = static_cast<Dictionary &>(self).remove(a[0]);
    if (!r)
        return r.error();
    return Variant();
}

Result<Variant> keyHandler(av::Dispatch &self, std::span<const Variant> a)
{
    auto r = static_cast<Dictionary &>(self).renameKey(a[0], a[1]);
    if (!r)
        return r.error();
    return Variant();
}

} // namespace

Dictionary::Dictionary() : TableDispatch(info(), QStringLiteral("Dictionary")) {}

namespace {

// Values of dictionaries being released on this thread. Only the outermost
// release drains it, so a chain of dictionaries goes one at a time.
thread_local std::vector<Variant> *t_releasing = nullptr;

} // namespace

Dictionary::~Dictionary()
{
    std::vector<Variant> mine;
    std::vector<Variant> &pending = t_releasing ? *t_releasing : mine;
    // Arrays are taken as well as objects, since an array can hold dictionaries. Plain values stay
    // behind and go with clear().
    for (Entry &e : m_entries) {
        if (e.key.isObject())
            pending.push_back(std::move(e.key));
        if (e.item.isObject() || e.item.type() == VarType::Array)
            pending.push_back(std::move(e.item));
    }
    m_entries.clear();
    if (t_releasing)
        return;
    // From here a dictionary destroyed by the loop finds this list and returns at the check above.
    // If A alone holds B and B alone holds C, A's loop releases B, B's destructor adds C and
    // returns, and the same loop then releases C.
    t_releasing = &pending;
    while (!pending.empty()) {
        // Taken out before it is released, because the release may grow the list and move its
        // elements.
        Variant last = std::move(pending.back());
        pending.pop_back();
        last = Variant();   // may add the values of a dictionary it held
    }
    t_releasing = nullptr;
}

const av::InterfaceInfo &Dictionary::info()
{
    using namespace av;
    // Built once, at the first call, and shared by all dictionaries. Item and CompareMode each
    // have a getter and a setter under one id; Key has only a setter, which renames.
    static const InterfaceInfo table(QStringLiteral("IDictionary"), QStringLiteral("{42C642C1-97E1-11CF-978F-00A02463E06F}"), {
        propGet(0, QStringLiteral("Item"), {param(QStringLiteral("Key"))}, VarType::Variant, &itemHandler),
        propPut(0, QStringLiteral("Item"), {param(QStringLiteral("Key")), param(QStringLiteral("pRetItem"))}, &setItemHandler),
        method(1, QStringLiteral("Add"), {param(QStringLiteral("Key")), param(QStringLiteral("Item"))}, VarType::Empty, &addHandler),
        propGet(2, QStringLiteral("Count"), {}, VarType::Int32, bind<&Dictionary::count>()),
        method(3, QStringLiteral("Exists"), {param(QStringLiteral("Key"))}, VarType::Bool, &existsHandler),
        method(4, QStringLiteral("Items"), {}, VarType::Variant, bind<&Dictionary::items>()),
        method(5, QStringLiteral("Remove"), {param(QStringLiteral("Key"))}, VarType::Empty, &removeHandler),
        method(6, QStringLiteral("RemoveAll"), {}, VarType::Empty, bind<&Dictionary::removeAll>()),
        method(7, QStringLiteral("Keys"), {}, VarType::Variant, bind<&Dictionary::keys>()),
        propPut(8, QStringLiteral("Key"), {param(QStringLiteral("Key")), param(QStringLiteral("rhs"))}, &keyHandler),
        propGet(9, QStringLiteral("CompareMode"), {}, VarType::Int32, bind<&Dictionary::compareMode>()),
        propPut(9, QStringLiteral("CompareMode"), {param(QStringLiteral("pcomp"), VarType::Int32)},
                bind<&Dictionary::setCompareMode>()),
    });
    return table;
}

// A leading letter keeps the kinds apart: number 1 gives n1, text "1" gives s1. In mode 0 "Key"
// and "KEY" stay sKey and sKEY, in any other mode both give skey. An array or an error value
// cannot be a key and gives error 5.
Result<QString> Dictionary::hashKey(const Variant &key) const
{
    switch (key.type()) {
    case VarType::Empty: return QStringLiteral("e");
    case VarType::Null: return QStringLiteral("z");
    case VarType::String:
        return u's' + (m_compareMode == 0 ? key.stringValue() : key.stringValue().toCaseFolded());
    case VarType::Object:
        return QStringLiteral("o%1").arg(quintptr(key.objectValue() ? key.objectValue()->identity() : nullptr), 0, 16);
    case VarType::Array:
    case VarType::Error:
        return Error::vb(5);
    default: {
        auto d = key.toDouble();
        if (!d)
            return d.error();
        // Seventeen significant digits tell any two different doubles apart, so unequal values do
        // not share a text.
        return u'n' + QString::number(d.value(), 'g', 17);
    }
    }
}

// Slides live entries down over the holes, keeping their order, and points the index at each new
// place. With live entries at 0, 2 and 5, the one at 2 moves to 1, the one at 5 moves to 2, and
// the vector shrinks to 3. Positions taken before the call are no longer valid.
void Dictionary::compact()
{
    size_t to = 0;
    for (size_t from = 0; from < m_entries.size(); ++from) {
        if (!m_entries[from].live)
            continue;
        if (to != from) {
            m_entries[to] = std::move(m_entries[from]);
            m_index[hashKey(m_entries[to].key).valueOr(QString())] = to;
        }
        ++to;
    }
    m_entries.resize(to);
}

Result<Variant> Dictionary::item(const Variant &key)
{
    auto h = hashKey(key);
    if (!h)
        return h.error();
    if (auto it = m_index.constFind(h.value()); it != m_index.constEnd())
        return m_entries[it.value()].item;
    // The new position is the size before the push, so the index is written first.
    m_index.insert(h.value(), m_entries.size());
    m_entries.push_back({key, Variant()});
    ++m_live;
    return Variant();
}

Result<void> Dictionary::setItem(const Variant &key, const Variant &value)
{
    auto h = hashKey(key);
    if (!h)
        return h.error();
    if (auto it = m_index.constFind(h.value()); it != m_index.constEnd()) {
        m_entries[it.value()].item = value;
        return {};
    }
    m_index.insert(h.value(), m_entries.size());
    m_entries.push_back({key, value});
    ++m_live;
    return {};
}

Result<void> Dictionary::add(const Variant &key, const Variant &value)
{
    auto h = hashKey(key);
    if (!h)
        return h.error();
    if (m_index.contains(h.value()))
        return Error::vb(kKeyExists);
    m_index.insert(h.value(), m_entries.size());
    m_entries.push_back({key, value});
    ++m_live;
    return {};
}

Result<bool> Dictionary::exists(const Variant &key) const
{
    auto h = hashKey(key);
    if (!h)
        return h.error();
    return m_index.contains(h.value());
}

Variant Dictionary::keys() const
{
    std::vector<Variant> list;
    list.reserve(m_live);
    for (const Entry &e : m_entries)
        if (e.live)
            list.push_back(e.key);
    return Variant(av::VariantArray::fromList(std::move(list)));
}

Variant Dictionary::items() const
{
    std::vector<Variant> list;
    list.reserve(m_live);
    for (const Entry &e : m_entries)
        if (e.live)
            list.push_back(e.item);
    return Variant(av::VariantArray::fromList(std::move(list)));
}

Result<void> Dictionary::remove(const Variant &key)
{
    auto h = hashKey(key);
    if (!h)
        return h.error();
    auto it = m_index.constFind(h.value());
    if (it == m_index.constEnd())
        return elementNotFound();
    Entry &e = m_entries[it.value()];
    m_index.erase(it);
    // Released only once the dictionary is consistent again: the item's
    // own release may run script code that looks at this dictionary.
    Entry gone{std::move(e.key), std::move(e.item), false};
    e = Entry{Variant(), Variant(), false};
    --m_live;
    // Runs only above 32 slots and when fewer than half are live. With 40 slots that is at the
    // 21st removal, when 19 are left.
    if (m_entries.size() > 32 && m_live < m_entries.size() / 2)
        compact();
    return {};
}

void Dictionary::removeAll()
{
    // Swapped out first, so the old values are released on return, when the dictionary is already
    // empty and consistent for any code their release runs.
    std::vector<Entry> gone;
    gone.swap(m_entries);
    m_index.clear();
    m_live = 0;
}

Result<void> Dictionary::renameKey(const Variant &key, const Variant &newKey)
{
    auto h = hashKey(key);
    if (!h)
        return h.error();
    auto nh = hashKey(newKey);
    if (!nh)
        return nh.error();
    auto it = m_index.constFind(h.value());
    if (it == m_index.constEnd())
        return elementNotFound();
    // A new key with the same hash is allowed: when case is ignored, "abc" may become "ABC", which
    // changes only the stored key.
    if (nh.value() != h.value() && m_index.contains(nh.value()))
        return Error::vb(kKeyExists);
    // Copied before the index changes, since the removal invalidates the iterator. The entry keeps
    // its place in the order.
    const size_t pos = it.value();
    m_index.remove(h.value());
    m_entries[pos].key = newKey;
    m_index.insert(nh.value(), pos);
    return {};
}

Result<void> Dictionary::setCompareMode(int32_t mode)
{
    // The mode may change only while the dictionary is empty: keys already
    // stored would otherwise collide.
    if (mode < 0 || m_live > 0)
        return Error::vb(5);
    // Holes may remain here, but their keys have left the index, so no text hashed under the old
    // mode survives.
    m_compareMode = mode;
    return {};
}

// The list is a separate copy, so a loop over it is unaffected by keys added or removed meanwhile.
Result<std::vector<Variant>> Dictionary::enumerate()
{
    std::vector<Variant> list;
    list.reserve(m_live);
    for (const Entry &e : m_entries)
        if (e.live)
            list.push_back(e.key);
    return list;
}

} // namespace lmf::scriptingruntime
