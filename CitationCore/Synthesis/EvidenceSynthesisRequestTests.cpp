/*
 * Tests EvidenceSynthesisRequest: how its constructor trims, cuts and drops evidence within a
 * count and a character budget, which inputs it refuses and with which error, and the strict
 * fromJSON that accepts only requests already in normal form. The decoding cases change one field
 * of a valid JSON request at a time and compare the thrown error's text. A built request must also
 * read back unchanged.
 */
#include "Synthesis/EvidenceSynthesisRequest.h"

#include "Platform/JSONReader.h"
#include "Platform/JSONWriter.h"
#include "Synthesis/SynthesisValidationError.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace quillbrae {
namespace {

// A count limit of 24 and a budget of 12,000 characters; the decoding cases expect the same two
// boundaries from fromJSON.
constexpr SynthesisLimits kStandardLimits{24, 12'000};

// The document id is built from the page number, so a page of 0 also gives "doc-0".
SynthesisEvidence excerpt(std::string id, std::string text, std::int64_t page = 1)
{
    return {std::move(id), "doc-" + std::to_string(page), "A Study", page, std::move(text)};
}

// "ok", or the error that building or reading gave, for the failure message.
std::string outcome(const std::function<void()>& call)
{
    try {
        call();
        return "ok";
    } catch (const SynthesisValidationError& error) {
        return error.what();
    } catch (const JSONReadError& error) {
        return error.what();
    }
}

std::vector<std::string> texts(const EvidenceSynthesisRequest& request)
{
    std::vector<std::string> result;
    for (const auto& kept : request.evidence())
        result.push_back(kept.text);
    return result;
}

TEST(EvidenceSynthesisRequest, NormalisesEvidenceWithinTheLimits)
{
    struct Case {
        std::string name;
        std::vector<SynthesisEvidence> evidence;
        SynthesisLimits limits;
        std::vector<std::string> keptTexts;
    };
    const std::string flag = "\U0001F1F3\U0001F1F4"; // one character of two code points
    const std::string accented = "e\xCC\x81"; // "e" and a combining acute accent
    std::vector<SynthesisEvidence> twentyFive;
    for (int i = 0; i < 25; ++i)
        twentyFive.push_back(excerpt("e" + std::to_string(i), "text " + std::to_string(i)));
    std::vector<std::string> firstTwentyFour;
    for (int i = 0; i < 24; ++i)
        firstTwentyFour.push_back("text " + std::to_string(i));

    // Traces: 7,000 plus 5,000 characters spend the whole budget of 12,000, so the third excerpt's
    // empty id and page 0 are never checked. With a budget of 4, "ab" spends 2, "   xyz" cuts to
    // two spaces and is dropped without spending, and "cd" is then kept. A flag and an accented e
    // count as one character each, so 3 characters keep the flag, the accented e and one "z".
    const Case cases[] = {
        {"a long excerpt keeps its first 12,000 characters",
         {excerpt("a", std::string(15'000, 'x'))},
         kStandardLimits,
         {std::string(12'000, 'x')}},
        {"texts are trimmed", {excerpt("a", " \n\tbody\u00A0\r\n")}, kStandardLimits, {"body"}},
        {"a blank excerpt is dropped", {excerpt("a", "   "), excerpt("b", "kept")}, kStandardLimits, {"kept"}},
        {"only the first 24 are taken", twentyFive, kStandardLimits, firstTwentyFour},
        {"a spent budget drops the rest unexamined",
         {excerpt("a", std::string(7'000, 'x')), excerpt("b", std::string(5'000, 'y')),
          excerpt("", "never looked at", 0)},
         kStandardLimits,
         {std::string(7'000, 'x'), std::string(5'000, 'y')}},
        {"the cut is trimmed and the trimmed length is spent",
         {excerpt("a", "abc   def"), excerpt("b", "ghijk")},
         {24, 5},
         {"abc", "gh"}},
        {"an excerpt left blank by the cut is dropped",
         {excerpt("a", "ab"), excerpt("b", "   xyz"), excerpt("c", "cd")},
         {24, 4},
         {"ab", "cd"}},
        {"clusters of several code points count once",
         {excerpt("a", flag + accented + "zz")},
         {24, 3},
         {flag + accented + "z"}},
        {"an id of one space is not empty", {excerpt(" ", "text")}, kStandardLimits, {"text"}},
        {"an empty document title is accepted", {{"a", "doc", "", 3, "text"}}, kStandardLimits, {"text"}},
    };
    for (const auto& c : cases) {
        const EvidenceSynthesisRequest request("Q", "", c.evidence, "scope", c.limits);
        EXPECT_EQ(texts(request), c.keptTexts) << c.name;
    }
}

TEST(EvidenceSynthesisRequest, KeepsTheOtherFieldsAsGiven)
{
    // The question is trimmed, and the 1,001-character purpose is cut to 1,000. The excerpt's text
    // " text " is trimmed, while its id, document id, title and page are kept as given.
    const EvidenceSynthesisRequest request("  What works?\n", std::string(1'001, 'p'),
                                           {{"e1", "doc-9", "Title", 4, " text "}}, "HASH", kStandardLimits);
    EXPECT_EQ(request.contractVersion(), 1);
    EXPECT_EQ(request.question(), "What works?");
    EXPECT_EQ(request.purpose(), std::string(1'000, 'p'));
    EXPECT_EQ(request.scopeHash(), "HASH");
    EXPECT_EQ(request.evidence(), (std::vector<SynthesisEvidence>{{"e1", "doc-9", "Title", 4, "text"}}));
    // The purpose is cut but not trimmed.
    EXPECT_EQ(EvidenceSynthesisRequest("Q", "  why  ", {excerpt("a", "t")}, "", kStandardLimits).purpose(), "  why  ");
}

TEST(EvidenceSynthesisRequest, RefusesWhatCannotBeNormalised)
{
    struct Case {
        std::string name;
        std::string question;
        std::vector<SynthesisEvidence> evidence;
        SynthesisLimits limits;
        SynthesisValidationError::Kind error;
    };
    using Kind = SynthesisValidationError::Kind;
    // "blank question before bad evidence" shows that the question is checked before the limits
    // and the evidence. "invalid even when blank" shows that an excerpt is validated before its
    // blank text would drop it.
    const Case cases[] = {
        {"blank question", " \n ", {excerpt("a", "t")}, kStandardLimits, Kind::emptyQuestion},
        {"blank question before bad evidence", "", {excerpt("", "t")}, {0, 0}, Kind::emptyQuestion},
        {"no excerpt", "Q", {}, kStandardLimits, Kind::noEvidence},
        {"only a blank excerpt", "Q", {excerpt("a", " \t ")}, kStandardLimits, Kind::noEvidence},
        {"count limit 0", "Q", {excerpt("a", "t")}, {0, 12'000}, Kind::noEvidence},
        {"character limit 0", "Q", {excerpt("a", "t")}, {24, 0}, Kind::noEvidence},
        {"empty id", "Q", {excerpt("", "t")}, kStandardLimits, Kind::invalidEvidence},
        {"empty document id", "Q", {{"a", "", "T", 1, "t"}}, kStandardLimits, Kind::invalidEvidence},
        {"page 0", "Q", {excerpt("a", "t", 0)}, kStandardLimits, Kind::invalidEvidence},
        {"invalid even when blank",
         "Q",
         {excerpt("a", "t"), {"b", "", "T", 1, "   "}},
         kStandardLimits,
         Kind::invalidEvidence},
        {"duplicate ids", "Q", {excerpt("a", "t"), excerpt("a", "u")}, kStandardLimits, Kind::duplicateEvidenceID},
    };
    for (const auto& c : cases) {
        try {
            EvidenceSynthesisRequest(c.question, "", c.evidence, "scope", c.limits);
            ADD_FAILURE() << c.name << ": built";
        } catch (const SynthesisValidationError& error) {
            EXPECT_EQ(error.kind(), c.error) << c.name;
        }
    }
}

// Already in normal form: the question and text are trimmed, there is a single excerpt well under
// the budget, and the page is 2. Each case changes one part of it.
nlohmann::json validRequestJSON()
{
    return nlohmann::json::parse(R"({"contractVersion":1,"question":"What works?","purpose":"review","scopeHash":"abc",
        "evidence":[{"id":"e1","documentID":"d1","documentTitle":"T","pageNumber":2,"text":"Dose mattered."}]})");
}

TEST(EvidenceSynthesisRequest, DecodesOnlyRequestsAlreadyInNormalForm)
{
    struct Case {
        std::string name;
        std::function<void(nlohmann::json&)> change;
        std::string outcome;
    };
    // Several cases only fail because the rebuild differs from the input. A trailing space in the
    // question, a 1,001-character purpose, 15,000 characters of text, or 25 excerpts are all
    // accepted by the constructor but changed by it, so each gives invalidEvidence. Exactly 1,000
    // purpose characters or 12,000 text characters pass unchanged.
    const Case cases[] = {
        {"as built", [](nlohmann::json&) {}, "ok"},
        {"extra key", [](nlohmann::json& j) { j["extra"] = 1; }, "JSONReadError.unknownOrMissingKeys"},
        {"missing key", [](nlohmann::json& j) { j.erase("purpose"); }, "JSONReadError.unknownOrMissingKeys"},
        {"key in another case",
         [](nlohmann::json& j) {
             j["ScopeHash"] = j["scopeHash"];
             j.erase("scopeHash");
         },
         "JSONReadError.unknownOrMissingKeys"},
        {"version 2 and an extra key",
         [](nlohmann::json& j) {
             j["contractVersion"] = 2;
             j["extra"] = 1;
         },
         "JSONReadError.unknownOrMissingKeys"},
        {"version 2", [](nlohmann::json& j) { j["contractVersion"] = 2; }, "SynthesisValidationError.invalidContract"},
        {"version 2 before bad evidence",
         [](nlohmann::json& j) {
             j["contractVersion"] = 2;
             j["evidence"] = 5;
         },
         "SynthesisValidationError.invalidContract"},
        {"excerpt with an extra key", [](nlohmann::json& j) { j["evidence"][0]["label"] = "x"; },
         "JSONReadError.unknownOrMissingKeys"},
        {"question with a trailing space", [](nlohmann::json& j) { j["question"] = "What works? "; },
         "SynthesisValidationError.invalidEvidence"},
        {"question of spaces", [](nlohmann::json& j) { j["question"] = "   "; },
         "SynthesisValidationError.emptyQuestion"},
        {"purpose of 1,001 characters", [](nlohmann::json& j) { j["purpose"] = std::string(1'001, 'p'); },
         "SynthesisValidationError.invalidEvidence"},
        {"purpose of 1,000 characters", [](nlohmann::json& j) { j["purpose"] = std::string(1'000, 'p'); }, "ok"},
        {"untrimmed excerpt text", [](nlohmann::json& j) { j["evidence"][0]["text"] = " Dose mattered."; },
         "SynthesisValidationError.invalidEvidence"},
        {"blank excerpt text", [](nlohmann::json& j) { j["evidence"][0]["text"] = "  "; },
         "SynthesisValidationError.invalidEvidence"},
        {"excerpt on page 0", [](nlohmann::json& j) { j["evidence"][0]["pageNumber"] = 0; },
         "SynthesisValidationError.invalidEvidence"},
        {"excerpt without document id", [](nlohmann::json& j) { j["evidence"][0]["documentID"] = ""; },
         "SynthesisValidationError.invalidEvidence"},
        {"excerpt over the budget", [](nlohmann::json& j) { j["evidence"][0]["text"] = std::string(15'000, 'x'); },
         "SynthesisValidationError.invalidEvidence"},
        {"excerpt exactly at the budget",
         [](nlohmann::json& j) { j["evidence"][0]["text"] = std::string(12'000, 'x'); }, "ok"},
        {"25 excerpts",
         [](nlohmann::json& j) {
             // Adds 24 copies with ids e2 to e25, making 25 excerpts with distinct ids, one more
             // than the count limit.
             for (int i = 2; i <= 25; ++i) {
                 auto copy = j["evidence"][0];
                 copy["id"] = "e" + std::to_string(i);
                 j["evidence"].push_back(copy);
             }
         },
         "SynthesisValidationError.invalidEvidence"},
        {"no excerpt", [](nlohmann::json& j) { j["evidence"] = nlohmann::json::array(); },
         "SynthesisValidationError.noEvidence"},
        {"duplicate ids", [](nlohmann::json& j) { j["evidence"].push_back(j["evidence"][0]); },
         "SynthesisValidationError.duplicateEvidenceID"},
        {"page as text", [](nlohmann::json& j) { j["evidence"][0]["pageNumber"] = "2"; }, "JSONReadError.typeMismatch"},
        {"null scope", [](nlohmann::json& j) { j["scopeHash"] = nullptr; }, "JSONReadError.valueNotFound"},
    };
    for (const auto& c : cases) {
        nlohmann::json json = validRequestJSON();
        c.change(json);
        EXPECT_EQ(outcome([&] { (void)EvidenceSynthesisRequest::fromJSON(JSONReader(json)); }), c.outcome) << c.name;
    }
}

TEST(EvidenceSynthesisRequest, ABuiltRequestReadsBackUnchanged)
{
    // The first excerpt is cut to 12,000 characters, which spends the whole budget, so "more" is
    // dropped. Only the normal form is encoded and read back.
    const EvidenceSynthesisRequest built("Q", "purpose", {excerpt("a", std::string(15'000, 'x')), excerpt("b", "more")},
                                         "scope", kStandardLimits);
    const auto json = nlohmann::json::parse(encodeJSON(built.toJSON()));
    EXPECT_EQ(EvidenceSynthesisRequest::fromJSON(JSONReader(json)), built);
    // Stored copies keep the fields in their declared order.
    EXPECT_TRUE(encodeJSON(built.toJSON())
                    .starts_with(R"({"contractVersion":1,"question":"Q","purpose":"purpose","evidence":[{"id":"a",)"));
}

} // namespace
} // namespace quillbrae
