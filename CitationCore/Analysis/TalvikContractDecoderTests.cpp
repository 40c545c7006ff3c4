/*
 * Drives TalvikContractDecoder::decode from two valid fixture documents, a profile and a
 * comparison, each built from a JSON literal plus a shared column profile. Most cases copy a
 * fixture, apply one edit, re-encode it with encodeCanonicalJSON and compare the outcome with the
 * expected error kind or with success. Other cases feed raw text to reach parse failures and deep
 * nesting. The last tests check the typed accessors, that canonicalJSON round-trips to an equal
 * contract with explicit nulls, and the list of column kinds.
 */
#include "Analysis/TalvikContractDecoder.h"

#include "Analysis/TalvikContractError.h"
#include "Platform/JSONReader.h"
#include "Platform/JSONWriter.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quillbrae {
namespace {

using Kind = TalvikContractError::Kind;
using Edit = std::function<void(nlohmann::json&)>;

// One valid numeric column profile with all nine members, shared by both fixtures; its stats hold
// the mean 1.5, which later tests replace in the encoded text.
constexpr std::string_view kColumnProfile = R"({"name":"x","kind":"numeric","count":2,"nullCount":0,
    "uniqueCount":2,"nullRate":0,"stats":{"mean":1.5},"details":{},"alerts":[]})";

nlohmann::json columnProfile()
{
    return parseJSON(kColumnProfile);
}

nlohmann::json profileDocument()
{
    // A profile that decodes as is: every optional member is present, with one column and a 1×1
    // correlation matrix for its one label.
    nlohmann::json document = parseJSON(R"({"contractVersion":1,"kind":"dataset_profile","provenance":{},
        "options":{"mode":"full","sampledRows":2,"seed":42},"engine":{"name":"quillbrae-local","version":"1.0.0"},
        "columns":[],"alerts":[],"extensions":{},
        "descriptor":{"source":"d.json","rowCount":2,"schema":{"x":"numeric"}},
        "correlations":{"labels":["x"],"values":[[1]],"pairCounts":[[2]]}})");
    document["columns"].push_back(columnProfile());
    return document;
}

nlohmann::json comparisonDocument()
{
    // A comparison that decodes as is: x is only in side a's schema, sideKinds.b is null and side
    // b has an empty schema.
    nlohmann::json document = parseJSON(R"({"contractVersion":1,"kind":"dataset_comparison","provenance":{},
        "options":{},"engine":{"name":"quillbrae-local","version":"1.0.0"},
        "columns":[{"name":"x","sideKinds":{"a":"numeric","b":null},"compatible":false,
                    "profiles":{"a":null,"b":null},"delta":{},"notes":["schema drift"]}],
        "alerts":[{"level":"warn","code":"schema.drift","message":"Column x changed type or presence."}],
        "extensions":{},
        "sides":{"a":{"label":"L","source":"left.json","rowCount":2,"schema":{"x":"numeric"}},
                 "b":{"label":"R","source":"right.json","rowCount":0,"schema":{}}}})");
    // Side a gets a full profile, while side b stays an explicit null, which the round-trip test
    // looks for.
    document["columns"][0]["profiles"]["a"] = columnProfile();
    return document;
}

// Gives nothing on success or the error kind on refusal; any other exception escapes and fails the
// test.
std::optional<Kind> decodeOutcome(std::string_view bytes)
{
    try {
        TalvikContractDecoder::decode(bytes);
        return std::nullopt;
    } catch (const TalvikContractError& error) {
        return error.kind();
    }
}

std::string describe(std::optional<Kind> outcome)
{
    // Kinds are printed as their integer values, so EXPECT_EQ can show both sides without a
    // printer for Kind; success shows as "decoded".
    return outcome ? std::to_string(static_cast<int>(*outcome)) : "decoded";
}

struct EditCase {
    const char* name;
    bool comparison;
    Edit edit;
    // Each case says which fixture to edit and the outcome its single edit must produce.
    std::optional<Kind> expected; // nothing: decodes
};

const std::vector<EditCase>& editCases()
{
    // Valid edits must decode, and each invalid one must name the kind the decoder reports first,
    // such as malformed for an unknown key or for extensions set to null.
    static const std::vector<EditCase> cases = {
        {"untouched profile", false, [](nlohmann::json&) {}, std::nullopt},
        {"untouched comparison", true, [](nlohmann::json&) {}, std::nullopt},
        {"extra top-level key", false, [](nlohmann::json& d) { d["notes"] = "x"; }, Kind::malformed},
        {"no extensions", false, [](nlohmann::json& d) { d.erase("extensions"); }, std::nullopt},
        {"extensions null", false, [](nlohmann::json& d) { d["extensions"] = nullptr; }, Kind::malformed},
        {"version 2", false, [](nlohmann::json& d) { d["contractVersion"] = 2; }, Kind::unsupportedVersion},
        {"version -1", false, [](nlohmann::json& d) { d["contractVersion"] = -1; }, Kind::unsupportedVersion},
        {"version 1.0", false, [](nlohmann::json& d) { d["contractVersion"] = 1.0; }, std::nullopt},
        {"version \"1\"", false, [](nlohmann::json& d) { d["contractVersion"] = "1"; }, Kind::malformed},
        {"version 1.5", false, [](nlohmann::json& d) { d["contractVersion"] = 1.5; }, Kind::malformed},
        {"version true", false, [](nlohmann::json& d) { d["contractVersion"] = true; }, Kind::malformed},
        {"no version", false, [](nlohmann::json& d) { d.erase("contractVersion"); }, Kind::malformed},
        {"version 2 and unknown kind", false,
         [](nlohmann::json& d) {
             // Both version and kind are wrong; the version rule runs first, so it decides the
             // reported kind.
             d["contractVersion"] = 2;
             d["kind"] = "x";
         },
         Kind::unsupportedVersion},
        {"unknown kind", false, [](nlohmann::json& d) { d["kind"] = "dataset_summary"; }, Kind::invalidKind},
        {"no kind", false, [](nlohmann::json& d) { d.erase("kind"); }, Kind::invalidKind},
        {"kind of another case", false, [](nlohmann::json& d) { d["kind"] = "Dataset_Profile"; }, Kind::invalidKind},
        {"profile with sides", false, [](nlohmann::json& d) { d["sides"] = comparisonDocument()["sides"]; },
         Kind::malformed},
        {"comparison with descriptor", true,
         [](nlohmann::json& d) { d["descriptor"] = profileDocument()["descriptor"]; }, Kind::malformed},
        {"comparison with correlations", true,
         [](nlohmann::json& d) { d["correlations"] = profileDocument()["correlations"]; }, Kind::malformed},
        {"profile without correlations", false, [](nlohmann::json& d) { d.erase("correlations"); }, std::nullopt},
        {"profile without descriptor", false, [](nlohmann::json& d) { d.erase("descriptor"); }, Kind::malformed},
        {"provenance with a date", false, [](nlohmann::json& d) { d["provenance"]["generatedAt"] = "2024"; },
         std::nullopt},
        {"provenance with null date", false, [](nlohmann::json& d) { d["provenance"]["generatedAt"] = nullptr; },
         std::nullopt},
        {"provenance with another key", false, [](nlohmann::json& d) { d["provenance"]["by"] = "x"; }, Kind::malformed},
        {"seed a fraction", false, [](nlohmann::json& d) { d["options"]["seed"] = 4.2; }, Kind::malformed},
        {"sampledRows negative", false, [](nlohmann::json& d) { d["options"]["sampledRows"] = -1; }, Kind::malformed},
        {"mode a number", false, [](nlohmann::json& d) { d["options"]["mode"] = 1; }, Kind::malformed},
        {"empty engine name", false, [](nlohmann::json& d) { d["engine"]["name"] = ""; }, Kind::malformed},
        {"engine with build", false, [](nlohmann::json& d) { d["engine"]["build"] = "7"; }, Kind::malformed},
        {"columns an object", false, [](nlohmann::json& d) { d["columns"] = nlohmann::json::object(); },
         Kind::malformed},
        {"descriptor without rowCount", false, [](nlohmann::json& d) { d["descriptor"].erase("rowCount"); },
         Kind::malformed},
        {"descriptor rowCount null", false, [](nlohmann::json& d) { d["descriptor"]["rowCount"] = nullptr; },
         std::nullopt},
        {"schema kind unknown", false, [](nlohmann::json& d) { d["descriptor"]["schema"]["x"] = "date"; },
         Kind::malformed},
        {"nullRate 1", false, [](nlohmann::json& d) { d["columns"][0]["nullRate"] = 1; }, std::nullopt},
        {"nullRate above 1", false, [](nlohmann::json& d) { d["columns"][0]["nullRate"] = 1.0000001; },
         Kind::malformed},
        {"nullRate negative", false, [](nlohmann::json& d) { d["columns"][0]["nullRate"] = -0.5; }, Kind::malformed},
        {"uniqueCount null", false, [](nlohmann::json& d) { d["columns"][0]["uniqueCount"] = nullptr; }, std::nullopt},
        {"uniqueCount missing", false, [](nlohmann::json& d) { d["columns"][0].erase("uniqueCount"); },
         Kind::malformed},
        {"count -1", false, [](nlohmann::json& d) { d["columns"][0]["count"] = -1; }, Kind::malformed},
        {"count 3.5", false, [](nlohmann::json& d) { d["columns"][0]["count"] = 3.5; }, Kind::malformed},
        {"count true", false, [](nlohmann::json& d) { d["columns"][0]["count"] = true; }, Kind::malformed},
        {"nullCount above count", false, [](nlohmann::json& d) { d["columns"][0]["nullCount"] = 9; }, std::nullopt},
        {"column kind unknown", false, [](nlohmann::json& d) { d["columns"][0]["kind"] = "Numeric"; }, Kind::malformed},
        {"stats null", false, [](nlohmann::json& d) { d["columns"][0]["stats"] = nullptr; }, Kind::malformed},
        {"stats holding null", false, [](nlohmann::json& d) { d["columns"][0]["stats"]["median"] = nullptr; },
         std::nullopt},
        {"correlations row too long", false,
         [](nlohmann::json& d) {
             // Two labels require 2×2 matrices, but the first values row has three entries.
             d["correlations"] = parseJSON(R"({"labels":["x","y"],"values":[[1,null,0],[null,1]],
                    "pairCounts":[[2,2],[2,2]]})");
         },
         Kind::malformed},
        {"correlations with a null coefficient", false,
         [](nlohmann::json& d) {
             // Null coefficients are allowed in values, while every pair count stays an integer.
             d["correlations"] = parseJSON(R"({"labels":["x","y"],"values":[[1,null],[null,1]],
                    "pairCounts":[[2,2],[2,2]]})");
         },
         std::nullopt},
        {"correlations missing a row", false,
         [](nlohmann::json& d) { d["correlations"]["pairCounts"] = nlohmann::json::array(); }, Kind::malformed},
        {"pair count a fraction", false, [](nlohmann::json& d) { d["correlations"]["pairCounts"][0][0] = 0.5; },
         Kind::malformed},
        {"coefficient a string", false, [](nlohmann::json& d) { d["correlations"]["values"][0][0] = "1"; },
         Kind::malformed},
        {"side kinds with only b", true,
         [](nlohmann::json& d) {
             // Replaces the whole object, so key a is missing and the exact-key rule fails.
             d["columns"][0]["sideKinds"] = {{"b", "numeric"}};
         },
         Kind::malformed},
        {"side kinds a null", true,
         [](nlohmann::json& d) {
             // Key a is present but null, which is allowed.
             d["columns"][0]["sideKinds"] = {{"a", nullptr}, {"b", "numeric"}};
         },
         std::nullopt},
        {"profile side broken", true, [](nlohmann::json& d) { d["columns"][0]["profiles"]["a"]["count"] = -2; },
         Kind::malformed},
        {"compatible a string", true, [](nlohmann::json& d) { d["columns"][0]["compatible"] = "no"; }, Kind::malformed},
        {"note a number", true, [](nlohmann::json& d) { d["columns"][0]["notes"][0] = 1; }, Kind::malformed},
        {"side without label", true, [](nlohmann::json& d) { d["sides"]["b"].erase("label"); }, Kind::malformed},
        {"sides with a third", true, [](nlohmann::json& d) { d["sides"]["c"] = d["sides"]["a"]; }, Kind::malformed},
        {"comparison without sides", true, [](nlohmann::json& d) { d.erase("sides"); }, Kind::malformed},
        {"comparison column shaped as a profile", true, [](nlohmann::json& d) { d["columns"][0] = columnProfile(); },
         Kind::malformed},
        {"alert level notice", true, [](nlohmann::json& d) { d["alerts"][0]["level"] = "notice"; }, Kind::malformed},
        {"alert without message", true, [](nlohmann::json& d) { d["alerts"][0].erase("message"); }, Kind::malformed},
    };
    return cases;
}

TEST(TalvikContractDecoder, AppliesTheStrictRulesInOrder)
{
    for (const EditCase& c : editCases()) {
        // A fresh fixture is built for each case, so no edit leaks into the next case.
        nlohmann::json document = c.comparison ? comparisonDocument() : profileDocument();
        c.edit(document);
        // The edited document is encoded first, so the decoder sees bytes as stored; the case name
        // labels failures inside the loop.
        EXPECT_EQ(describe(decodeOutcome(encodeCanonicalJSON(document))), describe(c.expected)) << c.name;
    }
}

struct CodeCase {
    std::string_view code;
    bool accepted;
};

TEST(TalvikContractDecoder, AcceptsAlertCodesOfDotSeparatedIdentifiersOnly)
{
    // Accepted codes are letter-led identifiers joined by single dots; empty parts, leading
    // digits, spaces and a trailing line break are refused.
    const CodeCase cases[] = {
        {"schema.drift", true},
        {"a", true},
        {"Stats_2.mean_v1.x9", true},
        {"schema..drift", false},
        {"schema.", false},
        {".schema", false},
        {"2schema", false},
        {"schema.2drift", false},
        {"", false},
        {"schema drift", false},
        {"schema.drift\n", false},
        {"sch\xc3\xa9ma", false},
    };
    for (const CodeCase& c : cases) {
        nlohmann::json document = profileDocument();
        // Replaces the alert list with one alert carrying the code; an empty message passes
        // because messages are only type-checked.
        document["alerts"] = {{{"level", "info"}, {"code", c.code}, {"message", ""}}};
        EXPECT_EQ(decodeOutcome(encodeCanonicalJSON(document)) == std::nullopt, c.accepted) << c.code;
    }
}

struct TextCase {
    std::string_view text;
    Kind expected;
};

TEST(TalvikContractDecoder, RefusesTextThatIsNotAContractObject)
{
    // Parse failures and non-object roots are malformed. Only a literal beyond the double range
    // gives nonFiniteNumber, even where the rest of the text is no contract.
    const TextCase cases[] = {
        {"", Kind::malformed},
        {"not json", Kind::malformed},
        {"[]", Kind::malformed},
        {"\"dataset_profile\"", Kind::malformed},
        {R"({"contractVersion":1,"kind":"dataset_profile")", Kind::malformed},
        {"{\"kind\":\"caf\xe9\"}", Kind::malformed},
        {R"({"contractVersion":1e400})", Kind::nonFiniteNumber},
        {R"({"a":[1,2,-1e400]})", Kind::nonFiniteNumber},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(describe(decodeOutcome(c.text)), describe(c.expected)) << c.text;
}

TEST(TalvikContractDecoder, ALiteralBeyondTheDoubleRangeIsNonFiniteAnywhere)
{
    std::string text = encodeCanonicalJSON(profileDocument());
    // In the compact encoding the key and value take 10 bytes. The new literal sits in the
    // open-ended stats, which no structural rule inspects, and is refused during parsing.
    text.replace(text.find("\"mean\":1.5"), 10, "\"mean\":1e400");
    EXPECT_EQ(describe(decodeOutcome(text)), describe(Kind::nonFiniteNumber));
}

struct NestedValueCase {
    std::string_view name;
    std::string_view member; // replaced in the example profile's text
    std::string_view opening;
    std::string_view closing;
};

// The open-ended members are read recursively; 100,000 levels must be refused, not exhaust the stack.
TEST(TalvikContractDecoder, RefusesOpenEndedContentNestedTooDeeply)
{
    // Each case swaps one member in the encoded profile for deeply nested arrays inside an
    // open-ended object.
    const NestedValueCase cases[] = {
        {"arrays in extensions", R"("extensions":{})", R"("extensions":{"deep":)", "}"},
        {"arrays in a column's stats", R"("stats":{"mean":1.5})", R"("stats":{"mean":)", "}"},
    };
    // 100,000 opening brackets followed by as many closing ones.
    constexpr std::size_t depth = 100'000;
    const std::string deepArrays = std::string(depth, '[') + std::string(depth, ']');
    for (const NestedValueCase& c : cases) {
        std::string text = encodeCanonicalJSON(profileDocument());
        const std::size_t at = text.find(c.member);
        // Stops this case if the encoding no longer contains the member text.
        ASSERT_NE(at, std::string::npos) << c.name;
        text.replace(at, c.member.size(), std::string(c.opening) + deepArrays + std::string(c.closing));
        // The expected outcome is a malformed error rather than a crash.
        EXPECT_EQ(describe(decodeOutcome(text)), describe(Kind::malformed)) << c.name;
    }
}

TEST(TalvikContractDecoder, GivesTypedFieldsAndViews)
{
    nlohmann::json document = profileDocument();
    // A null rowCount and a null coefficient exercise the optional fields of the typed views.
    document["descriptor"]["rowCount"] = nullptr;
    document["correlations"] = parseJSON(R"({"labels":["x","y"],"values":[[1,null],[null,1]],
        "pairCounts":[[2,1],[1,2]]})");
    const TalvikContract contract = TalvikContractDecoder::decode(encodeCanonicalJSON(document));
    EXPECT_EQ(contract.kind(), TalvikContractKind::datasetProfile);
    EXPECT_EQ(contract.engine(), (TalvikEngine{"quillbrae-local", "1.0.0"}));
    ASSERT_TRUE(contract.descriptor());
    EXPECT_EQ(contract.descriptor()->rowCount, std::nullopt);
    EXPECT_EQ(contract.descriptor()->schema, (TalvikSchema{{"x", TalvikColumnKind::numeric}}));
    ASSERT_TRUE(contract.correlations());
    EXPECT_EQ(contract.correlations()->values[0][1], std::nullopt);
    EXPECT_EQ(contract.correlations()->values[1][1], 1.0);
    EXPECT_EQ(contract.options().at("seed"), JSONValue::number(42));

    const auto profiles = contract.columnProfiles();
    ASSERT_EQ(profiles.size(), 1u);
    EXPECT_EQ(profiles[0].kind, TalvikColumnKind::numeric);
    EXPECT_EQ(profiles[0].uniqueCount, 2);
    EXPECT_EQ(profiles[0].stats.at("mean"), JSONValue::number(1.5));
    // A profile's columns lack the comparison shape, so the other typed view throws.
    EXPECT_THROW(contract.comparisonColumns(), TalvikContractError);
}

TEST(TalvikContractDecoder, ReEncodingWithSortedKeysDecodesToTheSameContract)
{
    // Round trip for both kinds: the canonical bytes decode to an equal contract and encode again
    // to the same bytes.
    for (const bool comparison : {false, true}) {
        const TalvikContract contract =
            TalvikContractDecoder::decode(encodeCanonicalJSON(comparison ? comparisonDocument() : profileDocument()));
        const std::string bytes = contract.canonicalJSON();
        const TalvikContract again = TalvikContractDecoder::decode(bytes);
        EXPECT_EQ(again, contract) << bytes;
        EXPECT_EQ(again.canonicalJSON(), bytes);
    }
    // The absent side stays an explicit null, which the comparison rules require.
    const TalvikContract comparison = TalvikContractDecoder::decode(encodeCanonicalJSON(comparisonDocument()));
    // Sorted keys put profiles before sideKinds, and side b is written as null rather than
    // dropped.
    EXPECT_NE(comparison.canonicalJSON().find(R"("profiles":{"a":{)"), std::string::npos);
    EXPECT_NE(comparison.canonicalJSON().find(R"("b":null},"sideKinds":{"a":"numeric","b":null})"), std::string::npos);
    const auto columns = comparison.comparisonColumns();
    ASSERT_EQ(columns.size(), 1u);
    EXPECT_EQ(columns[0].sideKinds.b, std::nullopt);
    // The null side profile reads back as an empty optional.
    EXPECT_FALSE(columns[0].profiles.b);
    EXPECT_EQ(columns[0].profiles.a->name, "x");
}

TEST(TalvikColumnKind, ListsTheFiveKindsInOrder)
{
    // Checks the raw values at both ends of the list, and that the lookup is case-sensitive.
    const auto kinds = allCases<TalvikColumnKind>();
    ASSERT_EQ(kinds.size(), 5u);
    EXPECT_EQ(rawValue(kinds[0]), "numeric");
    EXPECT_EQ(rawValue(kinds[4]), "unknown");
    EXPECT_EQ(fromRawValue<TalvikColumnKind>("Numeric"), std::nullopt);
}

} // namespace
} // namespace quillbrae
