/*
 * Tests the reply record's encoding, round trip and refusal of bad values, along with the
 * lifecycle report's key order and required keys.
 */
#include "Service/LocalAnalysisXPCResponse.h"

#include "Service/LocalAnalysisLifecycleReport.h"

#include "JSONRecordReading.h"

#include <gtest/gtest.h>

namespace quillbrae {
namespace {

TEST(LocalAnalysisXPCResponse, HoldsEitherTheContractOrTheErrorCode)
{
    // The contract text goes out Base64-encoded, so its slash and quotes need no JSON escaping.
    const auto success = LocalAnalysisXPCResponse::success(R"({"a":"b/c"})");
    EXPECT_EQ(success.encoded(), R"({"result":"eyJhIjoiYi9jIn0="})");
    EXPECT_EQ(LocalAnalysisXPCResponse::decode(success.encoded()), success);

    const auto failure = LocalAnalysisXPCResponse::failure(LocalAnalysisErrorCode::duplicateRequest);
    EXPECT_EQ(failure.encoded(), R"({"errorCode":"duplicateRequest"})");
    EXPECT_EQ(LocalAnalysisXPCResponse::decode(failure.encoded()), failure);
}

TEST(LocalAnalysisXPCResponse, ReadsAbsentAndNullKeysAsAbsent)
{
    // A default reply has neither field, so it matches "{}" in both directions.
    EXPECT_EQ(LocalAnalysisXPCResponse::decode("{}"), LocalAnalysisXPCResponse{});
    // A null result is read as absent, while the errorCode beside it is kept.
    EXPECT_EQ(LocalAnalysisXPCResponse::decode(R"({"result":null,"errorCode":"timeout"})").errorCode, "timeout");
    EXPECT_EQ(LocalAnalysisXPCResponse{}.encoded(), "{}");
}

TEST(LocalAnalysisXPCResponse, RefusesAResultThatIsNotBase64)
{
    // "e30" lacks its padding, so it is invalidValue; a number where errorCode text belongs is
    // typeMismatch.
    EXPECT_EQ(readFailure<LocalAnalysisXPCResponse>(R"({"result":"e30"})"), JSONReadError::Kind::invalidValue);
    EXPECT_EQ(readFailure<LocalAnalysisXPCResponse>(R"({"errorCode":1})"), JSONReadError::Kind::typeMismatch);
}

TEST(LocalAnalysisLifecycleReport, WritesItsFlagsInOrderAndNeedsAllOfThem)
{
    // Mixing true and false flags makes a swapped key or value show up in the exact text.
    const LocalAnalysisLifecycleReport report{.duplicateRejected = true,
                                              .timeoutBounded = false,
                                              .cancelCleaned = true,
                                              .malformedRejected = true,
                                              .oversizeRejected = false,
                                              .progressOrdered = true,
                                              .fileAccessRemoved = false};
    EXPECT_EQ(report.encoded(),
              R"({"duplicateRejected":true,"timeoutBounded":false,"cancelCleaned":true,)"
              R"("malformedRejected":true,"oversizeRejected":false,"progressOrdered":true,)"
              R"("fileAccessRemoved":false})");
    EXPECT_EQ(LocalAnalysisLifecycleReport::decode(report.encoded()), report);
    // fileAccessRemoved is missing here, and the read still fails even though requestChecksHeld
    // ignores that flag.
    EXPECT_EQ(readFailure<LocalAnalysisLifecycleReport>(
                  R"({"duplicateRejected":true,"timeoutBounded":true,"cancelCleaned":true,)"
                  R"("malformedRejected":true,"oversizeRejected":true,"progressOrdered":true})"),
              JSONReadError::Kind::keyNotFound);
}

} // namespace
} // namespace quillbrae
