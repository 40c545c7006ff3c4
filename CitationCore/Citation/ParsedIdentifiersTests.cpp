/*
 * Round-trip tests for the identifier JSON coding. Each table case must encode to exactly its
 * string, with fixed key order and absent keys left out, and must read back equal. Separate checks
 * cover null values, unknown keys and a value of the wrong type.
 */
#include "Citation/ParsedIdentifiers.h"

#include "JSONRecordReading.h"
#include "Platform/JSONWriter.h"

#include <gtest/gtest.h>

namespace quillbrae {
namespace {

struct CodingCase {
    ParsedIdentifiers identifiers;
    const char* json;
};

// Covers the cases of no identifiers, some of them and all five.
const CodingCase kCodingCases[] = {
    {{}, "{}"},
    {{.doi = "10.1038/nature12373", .isbn = "080442957X"}, R"({"doi":"10.1038/nature12373","isbn":"080442957X"})"},
    {{.doi = "10.1000/xyz",
      .arxiv = "hep-th/9901001",
      .pmid = "31452104",
      .isbn = "9780306406157",
      .orcid = "0000-0002-1694-233X"},
     R"({"doi":"10.1000/xyz","arxiv":"hep-th/9901001","pmid":"31452104","isbn":"9780306406157",)"
     R"("orcid":"0000-0002-1694-233X"})"},
};

TEST(ParsedIdentifiers, WritesOnlyTheIdentifiersFoundAndReadsThemBack)
{
    for (const auto& c : kCodingCases) {
        EXPECT_EQ(encodeJSON(nlohmann::ordered_json(c.identifiers)), c.json);
        EXPECT_EQ(readRecord<ParsedIdentifiers>(c.json), c.identifiers) << c.json;
    }
    // A null doi reads as absent, and the unknown "url" key is ignored rather than rejected.
    EXPECT_EQ(readRecord<ParsedIdentifiers>(R"({"doi":null,"pmid":"1","url":"x"})"), (ParsedIdentifiers{.pmid = "1"}));
    // A PMID given as a JSON number is not converted to a string; the read fails as a type
    // mismatch.
    EXPECT_EQ(readFailure<ParsedIdentifiers>(R"({"pmid":1})"), JSONReadError::Kind::typeMismatch);
}

} // namespace
} // namespace quillbrae
