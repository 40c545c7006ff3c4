// The .docx and .odt part readers on hand-written markup, including markup meant to harm.
#include "Citation/OfficeDocumentError.h"
#include "Citation/OpenDocumentReader.h"
#include "Citation/OpenXMLDocumentReader.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace quillbrae {
namespace {

// The Word and markup-compatibility prefixes that every Word fixture declares, so that the w: and
// mc: names in the cases resolve to the namespaces the reader matches.
const std::string kWordNamespaces = R"(xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" )"
                                    R"(xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006")";

// Wraps body markup in a declared Word document whose root is w:document holding a w:body, the
// shape that OpenXMLDocumentReader::read walks.
std::string declaredWordDocument(std::string_view body)
{
    return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:document )" + kWordNamespaces + "><w:body>"
        + std::string{body} + "</w:body></w:document>";
}

// Wraps property elements in a core-properties root that declares the Dublin Core prefix, since
// title and creator are looked up only in that namespace.
std::string declaredCoreProperties(std::string_view properties)
{
    return R"(<?xml version="1.0" encoding="UTF-8"?><cp:coreProperties )"
           R"(xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties" )"
           R"(xmlns:dc="http://purl.org/dc/elements/1.1/">)"
        + std::string{properties} + "</cp:coreProperties>";
}

// Wraps markup in office:body and office:text under the content root. The reader looks for
// office:body as a direct child of the root, so this nesting must stay.
std::string openDocumentContent(std::string_view text)
{
    return R"(<?xml version="1.0" encoding="UTF-8"?><office:document-content )"
           R"(xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" )"
           R"(xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" )"
           R"(xmlns:dc="http://purl.org/dc/elements/1.1/"><office:body><office:text>)"
        + std::string{text} + "</office:text></office:body></office:document-content>";
}

// Wraps elements in office:meta under the meta root, the element that title and authors are read
// from.
std::string openDocumentMeta(std::string_view meta)
{
    return R"(<?xml version="1.0" encoding="UTF-8"?><office:document-meta )"
           R"(xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" )"
           R"(xmlns:meta="urn:oasis:names:tc:opendocument:xmlns:meta:1.0" )"
           R"(xmlns:dc="http://purl.org/dc/elements/1.1/"><office:meta>)"
        + std::string{meta} + "</office:meta></office:document-meta>";
}

// One text case: a name printed when the case fails, the markup placed inside the body, and the
// text expected from it.
struct TextCase {
    std::string_view name;
    std::string_view markup;
    std::string_view text;
};

// The expected texts set the rules: each closed w:p adds one line break, w:tab a tab, w:br and
// w:cr a line break, and w:noBreakHyphen U+2011. A w:tab inside paragraph properties adds nothing.
const TextCase kWordTextCases[] = {
    {"paragraphs end in line breaks", "<w:p><w:r><w:t>One</w:t></w:r></w:p><w:p><w:r><w:t>Two</w:t></w:r></w:p>",
     "One\nTwo\n"},
    {"runs join", R"(<w:p><w:r><w:t xml:space="preserve">Hello </w:t></w:r><w:r><w:t>world</w:t></w:r></w:p>)",
     "Hello world\n"},
    {"tabs and breaks",
     "<w:p><w:r><w:t>a</w:t><w:tab/><w:t>b</w:t><w:br/><w:t>c</w:t><w:cr/><w:noBreakHyphen/></w:r></w:p>",
     "a\tb\nc\n\u2011\n"},
    {"tab stops are no tabs",
     R"(<w:p><w:pPr><w:tabs><w:tab w:val="left" w:pos="720"/></w:tabs></w:pPr><w:r><w:rPr><w:b/></w:rPr><w:t>x</w:t></w:r></w:p>)",
     "x\n"},
    {"deleted text and field codes are left out",
     R"(<w:p><w:del><w:r><w:delText>gone</w:delText></w:r></w:del><w:r><w:instrText> HYPERLINK </w:instrText></w:r><w:r><w:t>kept</w:t></w:r></w:p>)",
     "kept\n"},
    {"alternative content is read once",
     "<w:p><mc:AlternateContent><mc:Choice><w:r><w:t>new</w:t></w:r></mc:Choice>"
     "<mc:Fallback><w:r><w:t>old</w:t></w:r></mc:Fallback></mc:AlternateContent></w:p>",
     "new\n"},
    {"character references and escapes", "<w:p><w:r><w:t>&lt;caf&#233;&amp;&#x1F600;&gt;</w:t></w:r></w:p>",
     "<caf\u00E9&\U0001F600>\n"},
    {"an empty body", "", ""},
};

TEST(OpenXMLDocumentReader, ReadsTheTextOfTheDocumentPart)
{
    // Every case is read with no core-properties part, so only the text is checked here.
    for (const auto& c : kWordTextCases)
        EXPECT_EQ(OpenXMLDocumentReader::read(declaredWordDocument(c.markup), std::nullopt).text, c.text) << c.name;
}

// part is nullopt for an archive that lacks the part. title and author are nullopt where nothing
// is expected, which differs from an empty string.
struct AttributeCase {
    std::string_view name;
    std::optional<std::string> part;
    std::optional<std::string> title;
    std::optional<std::string> author;
};

TEST(OpenXMLDocumentReader, ReadsTitleAndCreatorOfTheCoreProperties)
{
    // An empty dc:title gives an empty title, not nullopt. An absent element, or an absent part,
    // gives nullopt for both fields.
    const AttributeCase cases[] = {
        {"both", declaredCoreProperties("<dc:title>A Study</dc:title><dc:creator>Ada Lovelace</dc:creator>"), "A Study",
         "Ada Lovelace"},
        {"an empty title is still a title", declaredCoreProperties("<dc:title/>"), "", std::nullopt},
        {"no properties", declaredCoreProperties(""), std::nullopt, std::nullopt},
        {"no properties part", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        // The document part is an empty body, so only the properties part differs from case to
        // case.
        const OfficeDocument document = OpenXMLDocumentReader::read(declaredWordDocument(""), c.part);
        EXPECT_EQ(document.title, c.title) << c.name;
        EXPECT_EQ(document.author, c.author) << c.name;
    }
}

// text:c="3" expands to three spaces and a bare text:s to one. In the indentation case, the
// whitespace between paragraphs lies outside any text:p, so it adds nothing.
const TextCase kOpenDocumentTextCases[] = {
    {"headings and paragraphs", "<text:h>Title</text:h><text:p>Body</text:p>", "Title\nBody\n"},
    {"spans, spaces, tabs and line breaks",
     R"(<text:p><text:span>a</text:span><text:s text:c="3"/>b<text:s/>c<text:tab/>d<text:line-break/>e</text:p>)",
     "a   b c\td\ne\n"},
    {"a malformed space count is one space", R"(<text:p>a<text:s text:c="x"/>b<text:s text:c="0"/>c</text:p>)",
     "a b c\n"},
    {"annotations and tracked deletions are left out",
     "<text:tracked-changes><text:changed-region><text:deletion><text:p>gone</text:p></text:deletion>"
     "</text:changed-region></text:tracked-changes>"
     "<text:p>kept<office:annotation><dc:creator>R</dc:creator><text:p>note</text:p></office:annotation></text:p>",
     "kept\n"},
    {"indentation between paragraphs is no text", "\n  <text:p>a</text:p>\n  <text:p>b</text:p>\n", "a\nb\n"},
    {"lists", "<text:list><text:list-item><text:p>one</text:p></text:list-item></text:list>", "one\n"},
};

TEST(OpenDocumentReader, ReadsTheTextOfTheBody)
{
    // The bound of 1 << 20 bytes is far above any of these texts, so none of them is refused.
    for (const auto& c : kOpenDocumentTextCases)
        EXPECT_EQ(OpenDocumentReader::read(openDocumentContent(c.markup), std::nullopt, 1 << 20).text, c.text)
            << c.name;
}

TEST(OpenDocumentReader, ReadsTitleAndAuthorOfTheMetaPart)
{
    // initial-creator outranks dc:creator, so "Ada" wins over "Bob". "Bob" becomes the author only
    // when initial-creator is absent.
    const AttributeCase cases[] = {
        {"the initial creator is the author",
         openDocumentMeta(
             "<dc:title>A "
             "Study</dc:title><meta:initial-creator>Ada</meta:initial-creator><dc:creator>Bob</dc:creator>"),
         "A Study", "Ada"},
        {"else the creator", openDocumentMeta("<dc:creator>Bob</dc:creator>"), std::nullopt, "Bob"},
        {"an empty title is still a title", openDocumentMeta("<dc:title></dc:title>"), "", std::nullopt},
        {"no meta part", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const OfficeDocument document = OpenDocumentReader::read(openDocumentContent(""), c.part, 1 << 20);
        EXPECT_EQ(document.title, c.title) << c.name;
        EXPECT_EQ(document.author, c.author) << c.name;
    }
}

TEST(OpenDocumentReader, RefusesTextThatOutgrowsItsBound)
{
    // The count is the largest 64-bit unsigned value. append clamps it to the bound plus one,
    // 1048577, finds that more than 1048576, and throws before writing a single space.
    const std::string content = openDocumentContent(R"(<text:p>a<text:s text:c="18446744073709551615"/></text:p>)");
    try {
        OpenDocumentReader::read(content, std::nullopt, 1 << 20);
        FAIL() << "a space count beyond the bound was read";
    } catch (const OfficeDocumentError& error) {
        EXPECT_EQ(error.kind(), OfficeDocumentError::Kind::tooLarge);
    }
}

// Ten levels of entities, each repeating the one before ten times, so expansion would reach 10^9
// copies. The reader is expected to refuse the markup as damaged because it declares a document
// type.
const std::string kBillionLaughs = R"(<?xml version="1.0"?>
<!DOCTYPE w:document [
  <!ENTITY lol "lol">
  <!ENTITY lol1 "&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;">
  <!ENTITY lol2 "&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;">
  <!ENTITY lol3 "&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;">
  <!ENTITY lol4 "&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;">
  <!ENTITY lol5 "&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;">
  <!ENTITY lol6 "&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;">
  <!ENTITY lol7 "&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;">
  <!ENTITY lol8 "&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;">
  <!ENTITY lol9 "&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;">
]>
<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body><w:p><w:r><w:t>&lol9;</w:t></w:r></w:p></w:body></w:document>)";

// An entity whose value is an external resource. It is expected to be refused as damaged, like any
// other document type declaration.
const std::string kExternalEntity = R"(<?xml version="1.0"?>
<!DOCTYPE w:document [<!ENTITY secret SYSTEM "file:///etc/passwd">]>
<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body><w:p><w:r><w:t>&secret;</w:t></w:r></w:p></w:body></w:document>)";

// A document type that names an external definition and has no internal subset. It is still a
// declaration, so it is refused.
const std::string kExternalDocumentType = R"(<?xml version="1.0"?>
<!DOCTYPE w:document SYSTEM "http://127.0.0.1:9/document.dtd">
<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body/></w:document>)";

// Opens depth w:r elements, then closes as many, giving well-formed markup that is nested as deep
// as asked.
std::string deeplyNestedRuns(int depth)
{
    std::string markup;
    for (int level = 0; level < depth; ++level)
        markup += "<w:r>";
    for (int level = 0; level < depth; ++level)
        markup += "</w:r>";
    return markup;
}

TEST(OfficeXMLReaders, RefuseDocumentTypesAndMalformedMarkup)
{
    const struct {
        std::string_view name;
        std::string markup;
    } cases[] = {
        {"billion laughs", kBillionLaughs},
        {"an external entity", kExternalEntity},
        {"an external document type", kExternalDocumentType},
        {"not well-formed", declaredWordDocument("<w:p><w:r><w:t>open</w:r></w:p>")},
        {"nested beyond the parser's depth limit", declaredWordDocument(deeplyNestedRuns(10'000))},
        {"not XML", "PK\x03\x04"},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        for (const bool asMeta : {false, true}) {
            try {
                if (asMeta)
                    OpenDocumentReader::read(openDocumentContent(""), c.markup, 1 << 20);
                else
                    OpenXMLDocumentReader::read(c.markup, std::nullopt);
                // ADD_FAILURE instead of FAIL, so the loop goes on to the remaining cases and
                // reader.
                ADD_FAILURE() << c.name << " was read";
            } catch (const OfficeDocumentError& error) {
                EXPECT_EQ(error.kind(), OfficeDocumentError::Kind::damaged) << c.name;
            }
        }
    }
}

} // namespace
} // namespace quillbrae
