/*
 * Reads one HTTP request from bytes that arrive in pieces of any size. feed() gathers the header
 * in m_buffer up to the blank line, then parseHeader() fills m_request and, for a POST, sets how
 * many body bytes must follow. Body bytes are counted but not kept. The state leaves NeedMore
 * once, for Complete or Rejected, and later bytes change nothing.
 */
#include "requestparser.h"

#include <algorithm>

namespace lmf::server {

namespace {

constexpr std::string_view kBlankLine = "\r\n\r\n";
constexpr std::string_view kWhiteSpace = " \t\r\n\v\f";

// Changes ASCII letters only, whatever the locale; other bytes pass unchanged.
char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    // The sizes are compared first because std::equal reads as many characters of b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return lower(x) == lower(y);
           });
}

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && equalsIgnoringCase(text.substr(0, prefix.size()), prefix);
}

bool isSlash(char c)
{
    return c == '/' || c == '\\';
}

} // namespace

// The result is a view into the argument, so the text behind it must outlive it.
std::string_view trimmed(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(kWhiteSpace);
    if (first == std::string_view::npos)
        return {};
    const std::size_t last = text.find_last_not_of(kWhiteSpace);
    return text.substr(first, last - first + 1);
}

RequestTarget splitTarget(std::string_view target)
{
    std::size_t i = 0;
    while (i < target.size() && isSlash(target[i]))
        ++i;
    std::size_t kindEnd = i;
    // Only a slash ends the kind, so "/a?b/c" gives kind "a?b" and name "c".
    while (kindEnd < target.size() && !isSlash(target[kindEnd]))
        ++kindEnd;
    RequestTarget parts;
    parts.kind = std::string(trimmed(target.substr(i, kindEnd - i)));
    i = kindEnd;
    while (i < target.size() && isSlash(target[i]))
        ++i;
    const std::size_t question = target.find('?', i);
    const std::size_t nameEnd = question == std::string_view::npos ? target.size() : question;
    parts.name = std::string(trimmed(target.substr(i, nameEnd - i)));
    i = nameEnd;
    while (i < target.size() && target[i] == '?')
        ++i;
    // i is at most target.size(), where substr() still gives an empty view rather than throwing.
    parts.query = std::string(trimmed(target.substr(i)));
    return parts;
}

std::size_t Request::headerCount(std::string_view name) const
{
    return std::size_t(std::count_if(headers.begin(), headers.end(),
                                     [&](const auto &h) { return equalsIgnoringCase(h.first, name); }));
}

std::string_view Request::header(std::string_view name) const
{
    for (const auto &[key, value] : headers) {
        if (equalsIgnoringCase(key, name))
            return value;
    }
    // A missing header and one with an empty value look the same here; headerCount() tells them
    // apart.
    return {};
}

RequestParser::RequestParser(std::size_t maxHeaderBytes, std::size_t maxBodyBytes)
    : m_maxHeaderBytes(maxHeaderBytes), m_maxBodyBytes(maxBodyBytes)
{
}

RequestParser::State RequestParser::reject(std::string reason)
{
    m_rejection = std::move(reason);
    m_buffer.clear();
    // clear() alone may keep the memory, and a rejected parser has no more use for it.
    m_buffer.shrink_to_fit();
    m_state = State::Rejected;
    return m_state;
}

RequestParser::State RequestParser::feed(std::string_view bytes)
{
    if (m_state != State::NeedMore || bytes.empty())
        return m_state;
    if (m_inBody) {
        // Subtracting no more than is needed keeps the unsigned count from wrapping: with 10 bytes
        // needed and 14 received, it ends at 0.
        m_bodyNeeded -= std::min(m_bodyNeeded, bytes.size());
        if (m_bodyNeeded == 0)
            m_state = State::Complete;
        return m_state;
    }
    // The blank line may straddle two pieces: search from just before the new bytes.
    const std::size_t searchFrom = m_buffer.size() < 3 ? 0 : m_buffer.size() - 3;
    // Cannot wrap: a buffer that reaches the limit without a blank line is rejected, so here it is
    // below the limit or empty.
    const std::size_t room = m_maxHeaderBytes - m_buffer.size();
    m_buffer.append(bytes.substr(0, std::min(bytes.size(), room)));
    const std::size_t blank = m_buffer.find(kBlankLine, searchFrom);
    if (blank == std::string::npos) {
        // Checked after the search, so a header that ends exactly at the limit is still accepted.
        if (m_buffer.size() >= m_maxHeaderBytes)
            return reject("the header is larger than " + std::to_string(m_maxHeaderBytes) + " bytes");
        return m_state;
    }
    const std::size_t headerLength = blank + kBlankLine.size();
    // Bytes past the header that arrived in this piece (some may have been cut by `room`).
    const std::size_t taken = std::min(bytes.size(), room);
    const std::size_t bodyInBuffer = m_buffer.size() - headerLength;
    // With a limit of 4096, 4000 bytes held and 300 arriving, 96 are taken. If the header ends at
    // 4050, the body has 46 bytes in the buffer and 204 beyond it, 250 in all.
    const std::size_t bodyReceived = bodyInBuffer + (bytes.size() - taken);
    // NeedMore here means a POST whose length is now in m_bodyNeeded; GET, HEAD and rejected
    // requests are finished.
    if (parseHeader(headerLength) != State::NeedMore)
        return m_state;
    // A POST: count the body that came with the header.
    m_inBody = true;
    m_bodyNeeded -= std::min(m_bodyNeeded, bodyReceived);
    // m_request holds copies of what it took from the header, so the buffer can go.
    m_buffer.clear();
    m_buffer.shrink_to_fit();
    if (m_bodyNeeded == 0)
        m_state = State::Complete;
    return m_state;
}

RequestParser::State RequestParser::parseHeader(std::size_t headerLength)
{
    // A view into m_buffer, which reject() empties, so every rejection below returns at once.
    const std::string_view header = std::string_view(m_buffer).substr(0, headerLength - kBlankLine.size());
    std::size_t wordLength = 0;
    // Only the start of the line is compared and blanks after the method are optional: "get/a"
    // reads as a GET for "/a".
    if (startsWithIgnoringCase(header, "head")) {
        m_request.method = Method::Head;
        wordLength = 4;
    } else if (startsWithIgnoringCase(header, "post")) {
        m_request.method = Method::Post;
        wordLength = 4;
    } else if (startsWithIgnoringCase(header, "get")) {
        m_request.method = Method::Get;
        wordLength = 3;
    } else {
        return reject("unknown method");
    }

    std::size_t i = wordLength;
    while (i < header.size() && (header[i] == ' ' || header[i] == '\t'))
        ++i;
    std::size_t end = i;
    // Stops at the first blank or line end, so "GET /a HTTP/1.1" gives "/a" and the protocol
    // version is not examined.
    while (end < header.size() && header[end] != ' ' && header[end] != '\t' && header[end] != '\r')
        ++end;
    m_request.target = std::string(trimmed(header.substr(i, end - i)));

    // Header lines after the request line.
    std::size_t lineStart = header.find("\r\n");
    // The last line has no CRLF of its own, since the blank line was cut off; its lineEnd is npos,
    // which ends the loop.
    while (lineStart != std::string_view::npos) {
        lineStart += 2;
        const std::size_t lineEnd = header.find("\r\n", lineStart);
        const std::string_view line =
            header.substr(lineStart, lineEnd == std::string_view::npos ? std::string_view::npos : lineEnd - lineStart);
        // Splits at the first colon, so "Host: a:80" keeps "a:80" as its value. Lines without a
        // colon are skipped.
        const std::size_t colon = line.find(':');
        if (colon != std::string_view::npos)
            m_request.headers.emplace_back(std::string(line.substr(0, colon)),
                                           std::string(trimmed(line.substr(colon + 1))));
        lineStart = lineEnd;
    }

    if (m_request.method != Method::Post) {
        m_request.parts = splitTarget(m_request.target);
        m_state = State::Complete;
        return m_state;
    }

    // The announced length is found anywhere in the lower-cased header, as "content-length:".
    std::string lowered(header);
    std::transform(lowered.begin(), lowered.end(), lowered.begin(), lower);
    constexpr std::string_view kContentLength = "content-length:";
    std::size_t at = lowered.find(kContentLength);
    if (at == std::string::npos)
        return reject("a POST without content-length");
    at += kContentLength.size();
    while (at < lowered.size() && lowered[at] == ' ')
        ++at;
    // Stays 0 when no digit follows, and feed() then completes the request without waiting for a
    // body.
    std::size_t length = 0;
    for (; at < lowered.size() && lowered[at] >= '0' && lowered[at] <= '9'; ++at) {
        length = length * 10 + std::size_t(lowered[at] - '0');
        // Tested after each digit, so a long number is refused before it can grow further: with a
        // limit of 1024, "99999" is rejected at 9999.
        if (length > m_maxBodyBytes)
            return reject("a POST body larger than " + std::to_string(m_maxBodyBytes) + " bytes");
    }
    m_request.contentLength = length;
    m_bodyNeeded = length;
    // Still NeedMore, which tells feed() to start counting the body.
    return m_state;
}

} // namespace lmf::server
