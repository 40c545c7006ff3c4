/*
 * Exercises successBody on statuses at and beside the edges of 200-299, and on a 1xx, a 3xx and 0.
 */
#include "Platform/HTTPResponse.h"

#include "Platform/AcademicClientError.h"

#include <gtest/gtest.h>

namespace quillbrae {
namespace {

// The status rule alone; URLSessionFetcherTests shows it on real exchanges.
TEST(HTTPResponse, OnlyStatuses200To299PassTheirBody)
{
    struct Case {
        std::int64_t status;
        bool passes;
    };
    // 199 and 300 lie just outside the range. 0 is the status of a default-built response.
    constexpr Case cases[] = {{199, false}, {200, true},  {204, true},  {299, true},  {300, false},
                              {304, false}, {404, false}, {500, false}, {100, false}, {0, false}};
    for (const auto& c : cases) {
        // successBody is rvalue-qualified and moves the body out, so each case builds a fresh
        // response.
        HTTPResponse response{c.status, "body", "http://127.0.0.1/"};
        if (c.passes) {
            EXPECT_EQ(std::move(response).successBody(), "body") << c.status;
        } else {
            try {
                (void)std::move(response).successBody();
                ADD_FAILURE() << c.status << " passed";
            } catch (const AcademicClientError& error) {
                // The thrown error must carry the exact status, as AcademicClientError's equality
                // compares it.
                EXPECT_EQ(error, AcademicClientError::httpStatus(c.status)) << c.status;
            }
        }
    }
}

} // namespace
} // namespace quillbrae
