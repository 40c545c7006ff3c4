/*
 * Classifies host texts by lowering ASCII letters and then parsing with inet_pton, so only exact
 * address forms count. isLoopbackHost strips one pair of brackets, while isLocalNetworkHost trims
 * every bracket at either end.
 */
#include "Platform/LoopbackHost.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <cstdint>
#include <string>

namespace quillbrae {

bool isLoopbackHost(std::string_view host)
{
    // Only one enclosing pair is removed, so "[[::1]]" still fails to parse here.
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    std::string name(host);
    std::ranges::transform(name, name.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
    if (name == "localhost")
        return true;
    in_addr v4{};
    if (inet_pton(AF_INET, name.c_str(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (inet_pton(AF_INET6, name.c_str(), &v6) == 1)
        return IN6_IS_ADDR_LOOPBACK(&v6);
    return false;
}

bool isLocalNetworkHost(std::string_view host)
{
    // A host that is empty or made only of brackets leaves nothing to parse and is not local.
    const auto bracket = host.find_first_not_of("[]");
    if (bracket == std::string_view::npos)
        return false;
    host = host.substr(bracket, host.find_last_not_of("[]") - bracket + 1);
    std::string name(host);
    std::ranges::transform(name, name.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
    if (name == "localhost")
        return true;
    in_addr v4{};
    if (inet_pton(AF_INET, name.c_str(), &v4) == 1) {
        const std::uint32_t address = ntohl(v4.s_addr);
        const auto inNetwork = [&](std::uint32_t network, int prefixLength) {
            return (address >> (32 - prefixLength)) == (network >> (32 - prefixLength));
        };
        return inNetwork(0x0A000000, 8) || inNetwork(0x7F000000, 8) || inNetwork(0xAC100000, 12)
            || inNetwork(0xC0A80000, 16);
    }
    in6_addr v6{};
    if (inet_pton(AF_INET6, name.c_str(), &v6) == 1) {
        // fc00::/7 ignores the lowest bit of the first byte, so FC and FD match. fe80::/10 needs
        // FE followed by a second byte of 0x80 to 0xBF, so febf:: matches and fec0:: does not.
        const bool uniqueLocal = (v6.s6_addr[0] & 0xFE) == 0xFC;
        const bool linkLocal = v6.s6_addr[0] == 0xFE && (v6.s6_addr[1] & 0xC0) == 0x80;
        return IN6_IS_ADDR_LOOPBACK(&v6) || uniqueLocal || linkLocal;
    }
    return false;
}

} // namespace quillbrae
