/*
 * Keeps resources in a map from upper-cased type and id to bytes, and serves them as views through
 * the ResourceSource interface. The views point into the stored vectors, so they hold only until
 * that resource is set again or removed.
 */
#pragma once

#include "resourcesource.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace lmf::archive {

// Resources held in memory: for tests, fuzzing and benchmarks.
class MemoryResources final : public ResourceSource
{
public:
    void set(std::string type, std::uint32_t id, std::vector<std::uint8_t> bytes)
    {
        for (char &c : type)
            c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
        m_resources[{std::move(type), id}] = std::move(bytes);
    }
    void remove(std::string type, std::uint32_t id)
    {
        for (char &c : type)
            c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
        m_resources.erase({std::move(type), id});
    }
    // Looks the type up as given, without folding, so it must be in upper case. The pointer lets
    // the caller change the bytes in place; it is null if there is no such resource.
    std::vector<std::uint8_t> *get(const std::string &type, std::uint32_t id)
    {
        const auto it = m_resources.find({type, id});
        return it == m_resources.end() ? nullptr : &it->second;
    }

    std::optional<std::span<const std::uint8_t>> resource(std::string_view type, std::uint32_t id) const override
    {
        std::string key(type);
        for (char &c : key)
            c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
        const auto it = m_resources.find({key, id});
        if (it == m_resources.end())
            return std::nullopt;
        // An empty resource gives an empty span, which callers can tell from a missing one.
        return std::span<const std::uint8_t>(it->second);
    }

private:
    std::map<std::pair<std::string, std::uint32_t>, std::vector<std::uint8_t>> m_resources;
};

} // namespace lmf::archive
