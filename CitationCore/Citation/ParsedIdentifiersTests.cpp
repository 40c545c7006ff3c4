#include "Citation/ParsedIdentifiers.h"

#include "Platform/JSONWriter.h"

#include <gtest/gtest.h>

namespace quillbrae {
namespace {

ParsedIdentifiers readIdentifiers(std::string_view text)
{
    const auto json = parseJSON(text);
    return ParsedIdentifiers::fromJSON(JSONReader{json});
}

struct CodingCase {
    ParsedIdentifiers identifiers;
    const char* json;
};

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
        EXPECT_EQ(readIdentifiers(c.json), c.identifiers) << c.json;
    }
    EXPECT_EQ(readIdentifiers(R"({"doi":null,"pmid":"1","url":"x"})"), (ParsedIdentifiers{.pmid = "1"}));
    EXPECT_THROW(readIdentifiers(R"({"pmid":1})"), JSONReadError);
}

} // namespace
} // namespace quillbrae
