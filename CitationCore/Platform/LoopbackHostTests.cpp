/*
 * Table-driven checks of both host classifiers, including texts that look like local addresses but
 * that inet_pton rejects.
 */
#include "Platform/LoopbackHost.h"

#include <gtest/gtest.h>

namespace quillbrae {
namespace {

TEST(LoopbackHost, OnlyLocalhostAnd127And1AreLoopback)
{
    struct Case {
        std::string_view host;
        bool loopback;
    };
    constexpr Case cases[] = {
        {"localhost", true},
        {"LOCALHOST", true},
        {"127.0.0.1", true},
        {"127.8.9.10", true},
        {"[::1]", true},
        {"::1", true},
        {"0:0:0:0:0:0:0:1", true},
        {"localhost.example", false},
        {"127.0.0.1.example.com", false},
        {"127.1", false},
        {"0.0.0.0", false},
        {"10.0.0.1", false},
        {"192.168.1.20", false},
        {"[::ffff:127.0.0.1]", false},
        {"localhost.", false},
        {"", false},
        {"example.org", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isLoopbackHost(c.host), c.loopback) << c.host;
}

TEST(LoopbackHost, LocalNetworkHostsAreThisComputerAndThePrivateRanges)
{
    struct Case {
        std::string_view host;
        bool local;
    };
    constexpr Case cases[] = {
        {"localhost", true},    {"LOCALHOST", true},         {"localhost.", false},
        {"127.0.0.1", true},    {"127.255.0.9", true},       {"::1", true},
        {"[::1]", true},        {"[[::1]]", true},           {"fe80::1", true},
        {"[FE80::1]", true},    {"febf::1", true},           {"fec0::1", false},
        {"FD12::5", true},      {"fc00::1", true},           {"fe8::1", false},
        {"fc::1", false},       {"::ffff:127.0.0.1", false}, {"::", false},
        {"10.0.0.1", true},     {"10.255.255.255", true},    {"11.0.0.1", false},
        {"172.16.0.1", true},   {"172.31.255.255", true},    {"172.15.255.255", false},
        {"172.32.0.1", false},  {"192.168.1.20", true},      {"192.169.0.1", false},
        {"169.254.1.1", false}, {"0.0.0.0", false},          {"100.64.0.1", false},
        {"10.0.0.256", false},  {"10.0.0", false},           {"10.0.0.1.example.net", false},
        {"10.x.0.0.1", false},  {"+127.0.0.1", false},       {"010.0.0.1", false},
        {"127.1", false},       {"example.org", false},      {"", false},
        {"[]", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isLocalNetworkHost(c.host), c.local) << c.host;
}

} // namespace
} // namespace quillbrae
