/*
 * Tests the request record's wire form: its exact encoded text and round trip, tolerance of
 * unknown keys and unexpected values, the error kind for each malformed blob, the blob and input
 * limits, and the wire names of operations and error codes.
 */
#include "Service/LocalAnalysisXPCRequest.h"

#include "Service/LocalAnalysisErrorCode.h"
#include "Service/LocalAnalysisOperation.h"

#include "JSONRecordReading.h"

#include <gtest/gtest.h>

namespace quillbrae {
namespace {

constexpr std::string_view kID = "0F8FAD5B-D9CB-469F-A165-70867728950E";

TEST(LocalAnalysisXPCRequest, WritesItsKeysWithTheDataInBase64)
{
    // The second input holds a NUL and a 0xFF byte, so the test also covers data that is not text.
    const LocalAnalysisXPCRequest request{.id = std::string(kID),
                                          .operation = "compare",
                                          .inputs = {{.data = "[{\"a\":1}]", .label = "left/2024"},
                                                     {.data = std::string("\0\xff", 2), .label = "right"}}};
    EXPECT_EQ(request.encoded(),
              R"({"contractVersion":1,"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","operation":"compare",)"
              R"("inputs":[{"data":"W3siYSI6MX1d","label":"left/2024"},{"data":"AP8=","label":"right"}]})");
    // Decoding the encoded text must give back an equal record, data bytes included.
    EXPECT_EQ(LocalAnalysisXPCRequest::decode(request.encoded()), request);
}

TEST(LocalAnalysisXPCRequest, IgnoresUnknownKeysAndKeepsTheIDAsReceived)
{
    // Version 2 and operation "Profile" decode without complaint: this layer checks shape, not
    // meaning.
    const auto request = LocalAnalysisXPCRequest::decode(
        R"({"contractVersion":2,"id":"0f8fad5b-d9cb-469f-a165-70867728950e","operation":"Profile",)"
        R"("inputs":[],"extra":{"x":1}})");
    EXPECT_EQ(request.contractVersion, 2);
    EXPECT_EQ(request.id, "0f8fad5b-d9cb-469f-a165-70867728950e");
    EXPECT_EQ(request.operation, "Profile");
    EXPECT_TRUE(request.inputs.empty());
}

struct UndecodableCase {
    std::string_view blob;
    JSONReadError::Kind expected;
};

// Keys are read in field order, so "{}" fails on contractVersion first. A null id gives
// valueNotFound rather than keyNotFound, and Base64 without padding or with a space is
// invalidValue.
constexpr UndecodableCase kUndecodable[] = {
    {"", JSONReadError::Kind::malformedJSON},
    {"{", JSONReadError::Kind::malformedJSON},
    {"[]", JSONReadError::Kind::typeMismatch},
    {"{}", JSONReadError::Kind::keyNotFound},
    {R"({"id":"x","operation":"profile","inputs":[]})", JSONReadError::Kind::keyNotFound},
    {R"({"contractVersion":"1","id":"x","operation":"profile","inputs":[]})", JSONReadError::Kind::typeMismatch},
    {R"({"contractVersion":1.5,"id":"x","operation":"profile","inputs":[]})", JSONReadError::Kind::typeMismatch},
    {R"({"contractVersion":1,"id":null,"operation":"profile","inputs":[]})", JSONReadError::Kind::valueNotFound},
    {R"({"contractVersion":1,"id":"x","operation":"profile","inputs":{}})", JSONReadError::Kind::typeMismatch},
    {R"({"contractVersion":1,"id":"x","operation":"profile","inputs":[{"data":"W10="}]})",
     JSONReadError::Kind::keyNotFound},
    {R"({"contractVersion":1,"id":"x","operation":"profile","inputs":[{"data":"W10","label":"a"}]})",
     JSONReadError::Kind::invalidValue},
    {R"({"contractVersion":1,"id":"x","operation":"profile","inputs":[{"data":"W1 0=","label":"a"}]})",
     JSONReadError::Kind::invalidValue},
};

TEST(LocalAnalysisXPCRequest, RefusesBlobsThatAreNotARequest)
{
    // Only JSONReadError is caught, so any other exception ends the test as a failure.
    for (const auto& c : kUndecodable) {
        try {
            LocalAnalysisXPCRequest::decode(c.blob);
            ADD_FAILURE() << "decoded: " << c.blob;
        } catch (const JSONReadError& error) {
            EXPECT_EQ(error.kind(), c.expected) << c.blob;
        }
    }
}

TEST(LocalAnalysisXPCRequest, SharesItsLimitsWithTheAnalyzer)
{
    // Base64 of the largest inputs, in a request, still fits the blob limit.
    EXPECT_LT((LocalAnalysisXPCRequest::maximumInputBytes + 2) / 3 * 4 + 200,
              LocalAnalysisXPCRequest::maximumBlobBytes);
    EXPECT_EQ(LocalAnalysisXPCRequest::maximumBlobBytes, 34'000'000u);
    EXPECT_EQ(LocalAnalysisXPCRequest::maximumInputBytes, 25'000'000u);
}

TEST(LocalAnalysisWireNames, AreTheInterfaceTexts)
{
    // The self-test operations carry a leading underscore on the wire.
    EXPECT_EQ(rawValue(LocalAnalysisOperation::diagnosticDelay), "_diagnosticDelay");
    EXPECT_EQ(rawValue(LocalAnalysisOperation::diagnosticProgress), "_diagnosticProgress");
    // Raw-value lookup is case-sensitive, so "PROFILE" names no operation.
    EXPECT_EQ(fromRawValue<LocalAnalysisOperation>("PROFILE"), std::nullopt);
    EXPECT_EQ(rawValue(LocalAnalysisErrorCode::resultTooLarge), "resultTooLarge");
    EXPECT_EQ(rawValue(LocalAnalysisErrorCode::analysisFailed), "analysisFailed");
}

} // namespace
} // namespace quillbrae
