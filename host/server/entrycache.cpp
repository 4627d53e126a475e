/*
 * Keeps decoded entries in a list ordered by last use, with a map from entry index to list node,
 * so finding and reordering take no search through the list. One mutex guards list, map and byte
 * total, which change together.
 */
#include "entrycache.h"

namespace lmf::server {

namespace {

std::size_t costOf(const archive::EntryData &data)
{
    // put() adds this cost and takes the same one off when it drops an entry, so the total stays
    // exact; 100 bytes of data count as 102.
    return std::size_t(data.size()) + 2;
}

} // namespace

std::shared_ptr<const archive::EntryData> EntryCache::get(std::uint32_t index)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_byIndex.find(index);
    if (it == m_byIndex.end())
        return nullptr;
    m_items.splice(m_items.begin(), m_items, it->second);
    return it->second->data;
}

void EntryCache::put(std::uint32_t index, std::shared_ptr<const archive::EntryData> data)
{
    // Needs no lock, since the capacity never changes.
    if (!data || costOf(*data) > m_capacity)
        return;
    std::lock_guard lock(m_mutex);
    if (const auto it = m_byIndex.find(index); it != m_byIndex.end()) {
        // Two requests decoded the same entry at once: keep the first.
        m_items.splice(m_items.begin(), m_items, it->second);
        return;
    }
    m_bytes += costOf(*data);
    m_items.push_front({index, std::move(data)});
    m_byIndex.emplace(index, m_items.begin());
    while (m_bytes > m_capacity) {
        // The cost and index are read through this reference, so the node must be removed last.
        const Item &last = m_items.back();
        m_bytes -= costOf(*last.data);
        m_byIndex.erase(last.index);
        m_items.pop_back();
    }
}

std::size_t EntryCache::bytes() const
{
    std::lock_guard lock(m_mutex);
    return m_bytes;
}

std::size_t EntryCache::count() const
{
    std::lock_guard lock(m_mutex);
    return m_items.size();
}

} // namespace lmf::server
