/*
 * Checks SynthesisEndpoint against a table of URLs: local hosts are accepted over plain http,
 * non-local ones only with https and authorisation, and malformed or unsupported URLs are refused.
 */
#include "Synthesis/SynthesisEndpoint.h"

#include "Synthesis/SynthesisTransportError.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace quillbrae {
namespace {

TEST(SynthesisEndpoint, LocalServersMayUsePlainHTTPAndHostedOnesNeedAuthorisedHTTPS)
{
    struct Case {
        std::string url;
        bool hostedAuthorized;
        std::optional<bool> isLocal; // absent: refused
    };
    // Each case pairs a URL with the authorisation flag. The same hosted URL appears with and
    // without authorisation, and over http, to show that both conditions are needed.
    const Case cases[] = {
        {"http://127.0.0.1:1234/v1", false, true},
        {"HTTP://LOCALHOST:11434", false, true},
        {"http://[::1]:8080/v1", false, true},
        {"http://[fe80::1]/v1", false, true},
        {"http://192.168.1.20:8000/v1", true, true},
        {"https://10.1.2.3/v1", false, true},
        {"http://0x7f.1/v1", false, true}, // libcurl connects to 127.0.0.1
        {"https://api.example.org/v1", true, false},
        {"https://api.example.org/v1", false, std::nullopt},
        {"http://api.example.org/v1", true, std::nullopt},
        {"http://10.0.0.1.example.net/v1", false, std::nullopt},
        {"http://010.0.0.1/v1", false, std::nullopt}, // libcurl connects to 8.0.0.1
        {"http://172.32.0.1/v1", false, std::nullopt},
        {"http://169.254.0.1/v1", false, std::nullopt},
        {"http://[::ffff:127.0.0.1]/v1", false, std::nullopt},
        {"ftp://127.0.0.1/v1", true, std::nullopt},
        {"127.0.0.1:1234/v1", true, std::nullopt},
        {"https://:443/v1", true, std::nullopt},
        {"http://", true, std::nullopt},
        {"", true, std::nullopt},
    };
    for (const auto& c : cases) {
        try {
            const SynthesisEndpoint endpoint(c.url, c.hostedAuthorized);
            // A case expected to be refused that constructs anyway fails here, since an engaged
            // optional never equals nullopt. The URL must also come back unchanged.
            EXPECT_EQ(std::optional(endpoint.isLocal()), c.isLocal) << c.url;
            EXPECT_EQ(endpoint.url(), c.url);
        } catch (const SynthesisTransportError& error) {
            EXPECT_EQ(error.kind(), SynthesisTransportError::Kind::invalidEndpoint) << c.url;
            // An optional<bool> tests as has_value here, so a case expected to be accepted fails
            // if it throws.
            EXPECT_FALSE(c.isLocal) << c.url << ": refused";
        }
    }
}

} // namespace
} // namespace quillbrae
