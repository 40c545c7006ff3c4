/*
 * Checks bypassesProxy against one table of host and no_proxy pairs, each with its expected
 * verdict. Ranges are tested at both edges and one address past them. Names that only contain a
 * local-looking part, or a listed name, are expected to go through the proxy. The single test
 * walks the whole table, so one run reports every row that disagrees.
 */
#include "Platform/ProxyBypass.h"

#include <gtest/gtest.h>

#include <string_view>

namespace quillbrae {
namespace {

// One row: the host as written in a URL (IPv6 in brackets), the no_proxy text (empty for none),
// and whether the request should go direct.
struct BypassCase {
    std::string_view host;
    std::string_view noProxy;
    bool direct;
};

// A request that goes through the proxy when it should not hands the proxy what it carries; one
// that goes direct when it should not ignores the user's proxy.
constexpr BypassCase kBypassCases[] = {
    // This computer.
    {"localhost", "", true},
    {"LOCALHOST", "", true},
    {"127.0.0.1", "", true},
    {"127.8.9.10", "", true},
    {"[::1]", "", true},
    {"[::ffff:127.0.0.1]", "", true},
    // The private ranges, at their edges.
    {"10.0.0.1", "", true},
    {"10.255.255.255", "", true},
    {"11.0.0.1", "", false},
    {"172.16.0.1", "", true},
    {"172.31.255.255", "", true},
    {"172.15.255.255", "", false},
    {"172.32.0.1", "", false},
    {"192.168.1.20", "", true},
    {"192.169.0.1", "", false},
    {"[fc00::1]", "", true},
    {"[FD12::5]", "", true},
    {"[fe00::1]", "", false},
    {"[::ffff:10.1.2.3]", "", true},
    {"[::ffff:8.8.8.8]", "", false},
    // Link-local.
    {"169.254.0.1", "", true},
    {"169.254.255.255", "", true},
    {"169.253.255.255", "", false},
    {"169.255.0.1", "", false},
    {"[fe80::1]", "", true},
    {"[febf::1]", "", true},
    {"[fec0::1]", "", false},
    // Multicast DNS names.
    {"printer.local", "", true},
    {"Model-Server.LOCAL", "", true},
    {"studio.local.", "", true},
    {"local", "", false},
    {"notlocal", "", false},
    {"server.local.example.org", "", false},
    // Public hosts, and names that only look local.
    {"api.openai.example", "", false},
    {"8.8.8.8", "", false},
    {"[2001:db8::1]", "", false},
    {"100.64.0.1", "", false},
    {"0.0.0.0", "", false},
    {"10.0.0.1.example.net", "", false},
    {"localhost.example", "", false},
    // no_proxy names, as libcurl reads them.
    {"example.org", "example.org", true},
    {"api.example.org", "example.org", true},
    {"api.example.org", ".example.org", true},
    {"example.org", ".example.org", true},
    {"API.Example.ORG", "example.org", true},
    {"api.example.org.", "example.org", true},
    {"badexample.org", "example.org", false},
    {"example.org.evil.test", "example.org", false},
    {"example.org", "api.example.org", false},
    {"models.lab", "other.test, models.lab", true},
    {"models.lab", "other.test models.lab", true},
    {"models.lab", " , ,models.lab, ", true},
    {"models.lab", "", false},
    {"anything.example", "*", true},
    {"anything.example", "*.example", false},
    {"8.8.8.8", "8.8.8.8", true},
    {"8.8.8.8", "8.8.4.4", false},
    {"100.64.3.4", "100.64.0.0/10", true},
    {"100.128.0.1", "100.64.0.0/10", false},
    {"[2001:db8::1]", "2001:db8::/32", true},
    {"[2001:db8::1]", "[2001:db8::1]", true},
    {"[2001:db9::1]", "2001:db8::/32", false},
    {"8.8.8.8", "8.8.8.8/33", false},
    {"8.8.8.8", "8.8.0.0/", false},
    {"8.8.8.8", "2001:db8::/0", false},
    {"8.8.8.8", "example.org", false},
};

TEST(ProxyBypass, TheUsersOwnNetworkAndNoProxyEntriesAreReachedDirectly)
{
    // The rows have no names, so a failure streams the host and the no_proxy text to identify the
    // row.
    for (const auto& c : kBypassCases)
        EXPECT_EQ(bypassesProxy(c.host, c.noProxy), c.direct) << c.host << " with no_proxy \"" << c.noProxy << "\"";
}

} // namespace
} // namespace quillbrae
