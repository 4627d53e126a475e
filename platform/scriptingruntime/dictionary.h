#pragma once

#include "dispatch.h"

#include <QHash>

#include <vector>

namespace lmf::scriptingruntime {

// Scripting.Dictionary: keys and items in the order they were added.
//
// Keys compare by value: texts exactly (CompareMode 0) or ignoring case
// (1, 2), numbers by their value whatever their subtype (1, 1.0 and "1" are
// two keys, not three), objects by identity. Reading an item of a missing
// key adds it with an Empty item, as the runtime does. For Each walks the
// keys. CompareMode above 2 is a locale id: texts compare ignoring case.
//
// Remove leaves a hole in the order that later compaction closes, so it
// costs constant time on average. Releasing a dictionary releases the
// dictionaries it holds one after another, never by recursion, however
// long the chain.
class Dictionary : public automation::TableDispatch
{
public:
    Dictionary();
    ~Dictionary() override;
    static const automation::InterfaceInfo &info();

    automation::Result<std::vector<automation::Variant>> enumerate() override;

    // The members, as scripts call them.
    automation::Result<automation::Variant> item(const automation::Variant &key);
    automation::Result<void> setItem(const automation::Variant &key, const automation::Variant &value);
    automation::Result<void> add(const automation::Variant &key, const automation::Variant &value);
    int32_t count() const { return int32_t(m_live); }
    automation::Result<bool> exists(const automation::Variant &key) const;
    automation::Variant keys() const;
    automation::Variant items() const;
    automation::Result<void> remove(const automation::Variant &key);
    void removeAll();
    automation::Result<void> renameKey(const automation::Variant &key, const automation::Variant &newKey);
    int32_t compareMode() const { return m_compareMode; }
    automation::Result<void> setCompareMode(int32_t mode);

private:
    automation::Result<QString> hashKey(const automation::Variant &key) const;
    void compact();

    struct Entry
    {
        automation::Variant key;
        automation::Variant item;
        bool live = true;
    };
    std::vector<Entry> m_entries;   // in the order added, with holes
    size_t m_live = 0;
    QHash<QString, size_t> m_index; // hash key -> position in m_entries
    int32_t m_compareMode = 0;
};

} // namespace lmf::scriptingruntime
