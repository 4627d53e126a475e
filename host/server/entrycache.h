#pragma once

#include "entrydata.h"

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace lmf::server {

// Decoded archive entries kept for later requests, least recently used
// dropped first, at most `capacity` bytes in all. The archive never changes
// while the program runs, so a kept entry is never stale. Safe from many
// threads; a returned entry stays valid after it has been dropped.
class EntryCache
{
public:
    static constexpr std::size_t kDefaultCapacity = 64u << 20;

    explicit EntryCache(std::size_t capacity = kDefaultCapacity) : m_capacity(capacity) {}

    std::shared_ptr<const archive::EntryData> get(std::uint32_t index);
    // Keeps the entry unless it alone is larger than the whole cache.
    void put(std::uint32_t index, std::shared_ptr<const archive::EntryData> data);

    std::size_t capacity() const { return m_capacity; }
    std::size_t bytes() const;
    std::size_t count() const;

private:
    struct Item
    {
        std::uint32_t index;
        std::shared_ptr<const archive::EntryData> data;
    };

    const std::size_t m_capacity;
    mutable std::mutex m_mutex;
    std::list<Item> m_items; // most recently used first
    std::unordered_map<std::uint32_t, std::list<Item>::iterator> m_byIndex;
    std::size_t m_bytes = 0;
};

} // namespace lmf::server
