/*
 * Builds requests and keeps at most one header per name, with names matched regardless of ASCII
 * letter case. setHeader, setSecretHeader and header all use that match, so "User-Agent" and
 * "user-agent" are the same entry.
 */
#include "Platform/HTTPRequest.h"

#include <algorithm>
#include <utility>

namespace quillbrae {
namespace {

bool sameHeaderName(std::string_view lhs, std::string_view rhs)
{
    // Only A to Z are folded. Every other byte, including non-ASCII, compares as it is, so no
    // locale affects the match.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return std::ranges::equal(lhs, rhs, {}, lower, lower);
}

} // namespace

HTTPRequest::HTTPRequest(std::string url, std::string method) : url(std::move(url)), method(std::move(method))
{
}

void HTTPRequest::setHeader(std::string name, std::string value)
{
    const auto existing =
        std::ranges::find_if(headers, [&](const HTTPHeader& header) { return sameHeaderName(header.name, name); });
    // Replacing in place keeps the first spelling and position of the name. Only the value
    // changes.
    if (existing != headers.end())
        existing->value = std::move(value);
    else
        headers.push_back({std::move(name), std::move(value)});
}

void HTTPRequest::setSecretHeader(std::string name, std::string value)
{
    setHeader(std::move(name), std::move(value));
    // Set after the header is stored. Nothing here clears it, so a later setHeader of the same
    // name leaves the request marked.
    carriesSecret = true;
}

std::optional<std::string> HTTPRequest::header(std::string_view name) const
{
    const auto found =
        std::ranges::find_if(headers, [&](const HTTPHeader& header) { return sameHeaderName(header.name, name); });
    if (found == headers.end())
        return std::nullopt;
    return found->value;
}

} // namespace quillbrae
