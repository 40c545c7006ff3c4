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
        {"localhost", true},         {"LOCALHOST", true},       {"127.0.0.1", true},
        {"127.8.9.10", true},        {"[::1]", true},           {"::1", true},
        {"0:0:0:0:0:0:0:1", true},   {"localhost.example", false}, {"127.0.0.1.example.com", false},
        {"127.1", false},            {"0.0.0.0", false},        {"10.0.0.1", false},
        {"192.168.1.20", false},     {"[::ffff:127.0.0.1]", false}, {"localhost.", false},
        {"", false},                 {"example.org", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isLoopbackHost(c.host), c.loopback) << c.host;
}

} // namespace
} // namespace quillbrae
