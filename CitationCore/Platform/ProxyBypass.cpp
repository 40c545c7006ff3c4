/*
 * Decides whether a request to a host skips the proxy: either the host is on the user's own
 * network, or a no_proxy list names it. Addresses are parsed with inet_pton into one byte form.
 * This lets an entry be compared as an exact address or, bit by bit, as a CIDR network. Names are
 * compared case-insensitively on whole dot-separated labels. Brackets round IPv6 literals and a
 * final dot are stripped from both sides before any comparison.
 */
#include "Platform/ProxyBypass.h"

#include "Platform/LoopbackHost.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>

namespace quillbrae {
namespace {

// An IP address as inet_pton reads it: 4 or 16 bytes in network order.
struct IPAddress {
    // Stays AF_INET unless the text parses only as IPv6. An IPv4 address uses just the first 4 of
    // the 16 bytes.
    int family = AF_INET;
    std::array<std::uint8_t, 16> bytes{};

    std::size_t bitCount() const { return family == AF_INET ? 32 : 128; }
};

std::string_view withoutBrackets(std::string_view host)
{
    // "[::1]" becomes "::1". Text that is not both opened by "[" and closed by "]" is left as it
    // is.
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        return host.substr(1, host.size() - 2);
    return host;
}

std::string lowercasedASCII(std::string_view text)
{
    std::string lowered(text);
    std::ranges::transform(lowered, lowered.begin(),
                           [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
    return lowered;
}

std::optional<IPAddress> ipAddress(std::string_view text)
{
    // inet_pton needs a NUL-terminated string, hence the copy.
    const std::string name(withoutBrackets(text));
    IPAddress address;
    if (inet_pton(AF_INET, name.c_str(), address.bytes.data()) == 1)
        return address;
    address.family = AF_INET6;
    if (inet_pton(AF_INET6, name.c_str(), address.bytes.data()) == 1)
        return address;
    return std::nullopt;
}

bool inNetwork(const IPAddress& address, const IPAddress& network, std::size_t prefixLength)
{
    // A mismatched family, or a prefix longer than the address such as /33 on IPv4, covers
    // nothing.
    if (address.family != network.family || prefixLength > address.bitCount())
        return false;
    for (std::size_t bit = 0; bit < prefixLength; ++bit) {
        // Bits are counted from the most significant bit of each byte: bit 9 is mask 0x40 of byte
        // 1.
        const auto mask = static_cast<std::uint8_t>(0x80u >> (bit % 8));
        if ((address.bytes[bit / 8] & mask) != (network.bytes[bit / 8] & mask))
            return false;
    }
    return true;
}

// An IPv4 address written as IPv6 (::ffff:a.b.c.d) is reached over IPv4 at a.b.c.d.
std::optional<IPAddress> mappedIPv4(const IPAddress& address)
{
    constexpr std::array<std::uint8_t, 12> kMappedPrefix = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
    if (address.family != AF_INET6 || !std::equal(kMappedPrefix.begin(), kMappedPrefix.end(), address.bytes.begin()))
        return std::nullopt;
    IPAddress v4;
    // The last 4 bytes carry the IPv4 address. The rest of v4.bytes stays zero and its family
    // stays AF_INET.
    std::copy_n(address.bytes.begin() + 12, 4, v4.bytes.begin());
    return v4;
}

std::string dottedIPv4(const IPAddress& address)
{
    std::string text;
    for (std::size_t i = 0; i < 4; ++i)
        text += (i > 0 ? "." : "") + std::to_string(address.bytes[i]);
    return text;
}

bool isOnTheUsersOwnNetwork(std::string_view host)
{
    if (isLocalNetworkHost(host))
        return true;
    if (const auto address = ipAddress(host)) {
        const IPAddress v4 = mappedIPv4(*address).value_or(*address);
        if (v4.family != AF_INET)
            return false;
        return isLocalNetworkHost(dottedIPv4(v4)) || inNetwork(v4, *ipAddress("169.254.0.0"), 16);
    }
    std::string name = lowercasedASCII(host);
    if (name.ends_with('.'))
        name.pop_back();
    // Names ending in ".local" count as on the user's own network, compared case-insensitively
    // with one final dot dropped, so "Printer.LOCAL." matches.
    return name.ends_with(".local");
}

// One entry of a no_proxy list against the host, both without brackets and final dots.
bool entryCovers(std::string_view entry, std::string_view host)
{
    if (const auto address = ipAddress(host)) {
        const auto slash = entry.find('/');
        const auto network = ipAddress(entry.substr(0, slash));
        if (!network)
            return false;
        if (slash == std::string_view::npos)
            return network->family == address->family && network->bytes == address->bytes;
        std::size_t prefixLength = 0;
        const std::string_view digits = entry.substr(slash + 1);
        // The prefix must be digits only and must not be empty, so "/", "/8x" and "/-1" cover
        // nothing.
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), prefixLength);
        return error == std::errc{} && end == digits.data() + digits.size() && !digits.empty()
            && inNetwork(*address, *network, prefixLength);
    }
    const std::string name = lowercasedASCII(entry);
    const std::string lowerHost = lowercasedASCII(host);
    // A name matches when it equals the entry or ends with it at a label boundary: "example.com"
    // covers "a.example.com" but not "notexample.com".
    return lowerHost == name || (lowerHost.ends_with(name) && lowerHost[lowerHost.size() - name.size() - 1] == '.');
}

std::string_view withoutFinalDot(std::string_view text)
{
    return text.ends_with('.') ? text.substr(0, text.size() - 1) : text;
}

bool namedInNoProxy(std::string_view host, std::string_view noProxy)
{
    constexpr std::string_view kSeparators = ", \t\r\n";
    const std::string_view target = withoutFinalDot(withoutBrackets(host));
    // Entries are split on commas and white space, and empty pieces between separators are
    // skipped.
    for (std::size_t start = noProxy.find_first_not_of(kSeparators); start != std::string_view::npos;) {
        const std::size_t end = std::min(noProxy.find_first_of(kSeparators, start), noProxy.size());
        std::string_view entry = noProxy.substr(start, end - start);
        start = noProxy.find_first_not_of(kSeparators, end);
        // "*" on its own bypasses the proxy for every host.
        if (entry == "*")
            return true;
        if (entry.starts_with('.'))
            entry.remove_prefix(1);
        entry = withoutFinalDot(withoutBrackets(entry));
        if (!entry.empty() && entryCovers(entry, target))
            return true;
    }
    return false;
}

} // namespace

bool bypassesProxy(std::string_view host, std::string_view noProxy)
{
    // The own-network test comes first, so local hosts skip the proxy whatever no_proxy says, even
    // when the list is empty.
    return isOnTheUsersOwnNetwork(host) || namedInNoProxy(host, noProxy);
}

} // namespace quillbrae
