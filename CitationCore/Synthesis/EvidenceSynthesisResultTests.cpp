/*
 * Tests that validate() reports the first rule a result breaks, in the order contract, scope,
 * section size, then entries section by section. Also tests that fromJSON() is strict about keys
 * and types yet checks only the contract version. Each table case starts from one well-cited
 * result and applies a single change. It then compares the thrown error, or its absence, with the
 * expected one.
 */
#include "Synthesis/EvidenceSynthesisResult.h"

#include "Platform/JSONReader.h"
#include "Platform/JSONWriter.h"
#include "Synthesis/SynthesisValidationError.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quillbrae {
namespace {

// The only evidence IDs sent are e1 and e2; any other ID cited in a case is unknown, letter case
// included.
const std::vector<SynthesisEvidence> kSent{
    {"e1", "d1", "T", 1, "one"},
    {"e2", "d1", "T", 2, "two"},
};

// Passes every rule against kSent when the expected scope is "scope". Two sections are empty, one
// entry cites e2 twice and one cites both excerpts, so the cases can break one thing at a time.
EvidenceSynthesisResult wellCitedResult()
{
    return {1,
            {{"A claim.", {"e1"}}},
            {{"A method.", {"e2", "e2"}}},
            {},
            {{"A gap.", {"e1", "e2"}}},
            {},
            "any",
            "model-x",
            "scope"};
}

TEST(EvidenceSynthesisResult, ValidationReportsTheFirstFailingRule)
{
    struct Case {
        std::string name;
        std::function<void(EvidenceSynthesisResult&)> change;
        std::optional<std::string> expectedScope;
        std::optional<SynthesisValidationError> error;
    };
    // Builds count identical entries that each cite e1, so only the section size can make them
    // fail.
    const auto entries = [](std::size_t count) { return std::vector<EvidenceSynthesisClaim>(count, {"fine", {"e1"}}); };
    const Case cases[] = {
        {"well cited", [](auto&) {}, "scope", std::nullopt},
        {"no entries at all",
         [](auto& r) {
             r.claims.clear();
             r.methods.clear();
             r.gaps.clear();
         },
         "scope", std::nullopt},
        {"scope not compared when none is expected", [](auto& r) { r.scopeHash = "other"; }, std::nullopt,
         std::nullopt},
        {"provider and model are not checked",
         [](auto& r) {
             r.provider.clear();
             r.model.clear();
         },
         "scope", std::nullopt},
        {"100 entries", [&](auto& r) { r.findings = entries(100); }, "scope", std::nullopt},
        {"contract version 2",
         [](auto& r) {
             // The scope is changed as well, to show that the contract check comes before the
             // scope check.
             r.contractVersion = 2;
             r.scopeHash = "other";
         },
         "scope", SynthesisValidationError::invalidContract()},
        {"other scope, before any section",
         [&](auto& r) {
             // Scope and size are both wrong here; scopeMismatch is reported, so no section is
             // examined.
             r.scopeHash = "SCOPE";
             r.claims = entries(101);
         },
         "scope", SynthesisValidationError::scopeMismatch()},
        {"101 entries even when well cited", [&](auto& r) { r.uncertainties = entries(101); }, "scope",
         SynthesisValidationError::invalidResult()},
        {"101 entries before an uncited one",
         [&](auto& r) {
             // The uncited claim sits in an earlier section than the oversized one, yet the size
             // rule over all sections fires first.
             r.claims[0].evidenceIDs.clear();
             r.gaps = entries(101);
         },
         "scope", SynthesisValidationError::invalidResult()},
        {"empty id list", [](auto& r) { r.methods[0].evidenceIDs.clear(); }, "scope",
         SynthesisValidationError::uncitedClaim()},
        {"blank text", [](auto& r) { r.gaps[0].text = " \n"; }, "scope", SynthesisValidationError::uncitedClaim()},
        {"uncited claim before a later unknown id",
         [](auto& r) {
             // Claims come before methods, so the uncited claim is reported rather than the
             // unknown e9.
             r.claims[0].evidenceIDs.clear();
             r.methods[0].evidenceIDs = {"e9"};
         },
         "scope", SynthesisValidationError::uncitedClaim()},
        {"unknown id carries it",
         [](auto& r) {
             // E2 is unknown although e2 was sent, because IDs compare with letter case; e1 passes
             // first, so E2 is the ID carried.
             r.gaps[0].evidenceIDs = {"e1", "E2"};
         },
         "scope", SynthesisValidationError::unknownEvidenceID("E2")},
        {"sections walked in order",
         [](auto& r) {
             // Findings come after methods, so the unknown "f" is never reached and "m" is
             // reported.
             r.findings = {{"x", {"f"}}};
             r.methods[0].evidenceIDs = {"m"};
         },
         "scope", SynthesisValidationError::unknownEvidenceID("m")},
    };
    for (const auto& c : cases) {
        EvidenceSynthesisResult result = wellCitedResult();
        c.change(result);
        // Comparing as optionals makes an unexpected throw fail with the error's text, and a
        // missing throw fail through EXPECT_FALSE.
        try {
            result.validate(kSent, c.expectedScope);
            EXPECT_FALSE(c.error) << c.name << ": valid";
        } catch (const SynthesisValidationError& error) {
            EXPECT_EQ(std::optional(error), c.error) << c.name << ": " << error.what();
        }
    }
}

TEST(EvidenceSynthesisResult, DecodesStrictlyAndChecksOnlyTheContractVersion)
{
    const EvidenceSynthesisResult result = wellCitedResult();
    // Goes through the encoded text and a fresh parse, so the check covers the writer and reader
    // as well as the key names.
    const auto json = nlohmann::json::parse(encodeJSON(result.toJSON()));
    EXPECT_EQ(EvidenceSynthesisResult::fromJSON(JSONReader(json)), result);

    struct Case {
        std::string name;
        std::function<void(nlohmann::json&)> change;
        std::string error;
    };
    const Case cases[] = {
        {"extra top-level key", [](auto& j) { j["notes"] = "x"; }, "JSONReadError.unknownOrMissingKeys"},
        {"missing section", [](auto& j) { j.erase("gaps"); }, "JSONReadError.unknownOrMissingKeys"},
        {"extra key in an entry", [](auto& j) { j["claims"][0]["confidence"] = 1; },
         "JSONReadError.unknownOrMissingKeys"},
        {"version 2", [](auto& j) { j["contractVersion"] = 2; }, "SynthesisValidationError.invalidContract"},
        {"section that is no array", [](auto& j) { j["methods"] = "none"; }, "JSONReadError.typeMismatch"},
        {"id that is no text", [](auto& j) { j["claims"][0]["evidenceIDs"] = {1}; }, "JSONReadError.typeMismatch"},
    };
    // Each case changes one copy of the good encoding. Both catch branches compare what(), which
    // names the error type and its case. Any other exception type escapes and fails the test.
    for (const auto& c : cases) {
        nlohmann::json changed = json;
        c.change(changed);
        try {
            (void)EvidenceSynthesisResult::fromJSON(JSONReader(changed));
            ADD_FAILURE() << c.name << ": decoded";
        } catch (const JSONReadError& error) {
            EXPECT_EQ(error.what(), c.error) << c.name;
        } catch (const SynthesisValidationError& error) {
            EXPECT_EQ(error.what(), c.error) << c.name;
        }
    }

    // Decoding never validates: an uncited entry and another scope are read as they are.
    nlohmann::json uncited = json;
    uncited["claims"][0]["evidenceIDs"] = nlohmann::json::array();
    uncited["scopeHash"] = "other";
    EXPECT_NO_THROW((void)EvidenceSynthesisResult::fromJSON(JSONReader(uncited)));
}

TEST(EvidenceSynthesisClaim, IdentityIsTheTextFollowedByTheCitedIDs)
{
    // The identity joins the text and each cited ID with no separator between them; with no IDs it
    // is the text alone.
    EXPECT_EQ((EvidenceSynthesisClaim{"Dose mattered.", {"e1", "e2"}}.id()), "Dose mattered.e1e2");
    EXPECT_EQ((EvidenceSynthesisClaim{"x", {}}.id()), "x");
}

} // namespace
} // namespace quillbrae
