#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lmf::server {

enum class Method { Get, Head, Post };

// The three parts of a request target: "/resource/images/a.gif?x" gives
// kind "resource", name "images/a.gif" and query "x". Nothing is unescaped.
struct RequestTarget
{
    std::string kind;
    std::string name;
    std::string query;
};

// Splits a target: leading "/" and "\" skipped, the kind up to the next
// slash of either direction, the name up to the first "?", the query after
// all the "?" that follow; each part trimmed of white space.
RequestTarget splitTarget(std::string_view target);

// White space as the server trims it: space, tab, CR, LF, VT, FF.
std::string_view trimmed(std::string_view text);

// One request, as the parser read it.
struct Request
{
    Method method = Method::Get;
    std::string target;
    RequestTarget parts; // for GET and HEAD
    std::size_t contentLength = 0; // POST only
    // The header lines after the request line, as "Name: value" pairs; names
    // keep their case, values are trimmed.
    std::vector<std::pair<std::string, std::string>> headers;

    // How many header lines carry this name (compared ignoring case), and
    // the value of the first.
    std::size_t headerCount(std::string_view name) const;
    std::string_view header(std::string_view name) const;
};

} // namespace lmf::server
