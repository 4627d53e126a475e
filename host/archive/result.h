/*
 * Carries either a value or an error message in one variant, with index 0 meaning success. Test
 * ok() first: value() and the operators built on it throw std::bad_variant_access on a failure.
 */
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace lmf::archive {

// A value, or the message saying why there is none.
template <typename T>
class Result
{
public:
    Result(T value) : m_state(std::in_place_index<0>, std::move(value)) {}
    static Result failure(std::string message) { return Result(std::in_place_index<1>, std::move(message)); }

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }
    T &value() { return std::get<0>(m_state); }
    const T &value() const { return std::get<0>(m_state); }
    T &operator*() { return value(); }
    const T &operator*() const { return value(); }
    T *operator->() { return &value(); }
    const T *operator->() const { return &value(); }
    const std::string &error() const
    {
        // A shared empty string gives the returned reference something lasting to point to on
        // success.
        static const std::string none;
        return ok() ? none : std::get<1>(m_state);
    }

private:
    // Choosing by index keeps value and message apart even when T is std::string.
    template <std::size_t I, typename A>
    Result(std::in_place_index_t<I> index, A &&arg) : m_state(index, std::forward<A>(arg)) {}

    std::variant<T, std::string> m_state;
};

} // namespace lmf::archive
