/*
 * Checks HTTPRequest's header rules and defaults: replacement regardless of case, lookup by any
 * case, and a secret header overriding the redirect policy.
 */
#include "Platform/HTTPRequest.h"

#include <gtest/gtest.h>

namespace quillbrae {
namespace {

TEST(HTTPRequest, SetHeaderReplacesTheSameNameInAnyCaseAndKeepsTheOrder)
{
    HTTPRequest request("https://example.org/");
    request.setHeader("User-Agent", "a");
    request.setHeader("Content-Type", "application/json");
    // Differs from the first name only in case, so it replaces "a" in the first slot, keeps the
    // spelling "User-Agent" and appends nothing.
    request.setHeader("user-agent", "b");

    const std::vector<HTTPHeader> expected{{"User-Agent", "b"}, {"Content-Type", "application/json"}};
    EXPECT_EQ(request.headers, expected);
    EXPECT_EQ(request.header("CONTENT-TYPE"), "application/json");
    // An unset header is absent, not an empty string.
    EXPECT_EQ(request.header("Accept"), std::nullopt);
}

TEST(HTTPRequest, ASecretHeaderStopsRedirectsWhateverThePolicy)
{
    HTTPRequest request("https://example.org/");
    EXPECT_TRUE(request.followsRedirects());
    EXPECT_EQ(request.timeout, std::chrono::seconds(60));
    EXPECT_EQ(request.method, "GET");

    // The name and value are arbitrary. Any header set through setSecretHeader sets the flag.
    request.setSecretHeader("x-api-key", "k");
    EXPECT_TRUE(request.carriesSecret);
    EXPECT_FALSE(request.followsRedirects());

    // A refusing policy stops redirects even without a secret.
    HTTPRequest refusing("https://example.org/");
    refusing.redirectPolicy = RedirectPolicy::refuse;
    EXPECT_FALSE(refusing.followsRedirects());
}

} // namespace
} // namespace quillbrae
