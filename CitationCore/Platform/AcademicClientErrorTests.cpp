/*
 * Checks equality across kinds and status codes, and that only an httpStatus error reports a code.
 */
#include "Platform/AcademicClientError.h"

#include <gtest/gtest.h>

namespace quillbrae {
namespace {

// Each row pairs two errors with whether they must compare equal.
TEST(AcademicClientError, EqualWhenSameCaseAndSameStatus)
{
    struct Case {
        AcademicClientError lhs;
        AcademicClientError rhs;
        bool equal;
    };
    // httpStatus(0) against notFound shows the kind decides even when both codes are 0.
    const Case cases[] = {
        {AcademicClientError::httpStatus(404), AcademicClientError::httpStatus(404), true},
        {AcademicClientError::httpStatus(404), AcademicClientError::httpStatus(410), false},
        {AcademicClientError::notFound(), AcademicClientError::parseFailed(), false},
        {AcademicClientError::httpStatus(0), AcademicClientError::notFound(), false},
        {AcademicClientError::notFound(), AcademicClientError::notFound(), true},
        {AcademicClientError::parseFailed(), AcademicClientError::parseFailed(), true},
    };
    // The row index tells which case failed.
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(cases[i].lhs == cases[i].rhs, cases[i].equal) << "row " << i;
}

TEST(AcademicClientError, OnlyHTTPStatusCarriesACode)
{
    // The optional returned holds 503, so it compares equal to the plain number.
    EXPECT_EQ(AcademicClientError::httpStatus(503).statusCode(), 503);
    EXPECT_EQ(AcademicClientError::notFound().statusCode(), std::nullopt);
    EXPECT_EQ(AcademicClientError::parseFailed().kind(), AcademicClientError::Kind::parseFailed);
}

} // namespace
} // namespace quillbrae
