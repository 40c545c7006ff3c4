/*
 * GoogleTest checks of UniformType against its table: extension and MIME look-ups driven by case
 * tables, rejection of near-miss keys, case-insensitive identifiers, conformance in both
 * directions, and the named families. Every loop streams the key under test into its failure
 * message, so a broken row is named in the output.
 */
#include "Platform/UniformType.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillbrae {
namespace {

struct ExtensionCase {
    std::string_view extension;
    std::string_view identifier;
};

// Mixed-case rows such as "PDF" and "JPEG" exercise the lowercasing in the look-up. Expected
// identifiers are spelled as the table spells them.
constexpr ExtensionCase kExtensionCases[] = {
    {"pdf", "com.adobe.pdf"},
    {"PDF", "com.adobe.pdf"},
    {"jpg", "public.jpeg"},
    {"JPEG", "public.jpeg"},
    {"png", "public.png"},
    {"tif", "public.tiff"},
    {"tiff", "public.tiff"},
    {"heic", "public.heic"},
    {"heif", "public.heif"},
    {"html", "public.html"},
    {"htm", "public.html"},
    {"rtf", "public.rtf"},
    {"rtfd", "com.apple.rtfd"},
    {"txt", "public.plain-text"},
    {"md", "net.daringfireball.markdown"},
    {"tex", "org.tug.tex"},
    {"rst", "org.docutils.restructuredtext"},
    {"org", "org.orgmode.org"},
    {"adoc", "org.asciidoc.asciidoc"},
    {"xhtml", "public.xhtml"},
    {"csv", "public.comma-separated-values-text"},
    {"tsv", "public.tab-separated-values-text"},
    {"json", "public.json"},
    {"docx", "org.openxmlformats.wordprocessingml.document"},
    {"doc", "com.microsoft.word.doc"},
    {"odt", "org.oasis-open.opendocument.text"},
    {"xlsx", "org.openxmlformats.spreadsheetml.sheet"},
    {"zip", "public.zip-archive"},
    {"exe", "com.microsoft.windows-executable"},
};

TEST(UniformType, MapsFilenameExtensionsToTheirTypes)
{
    // ASSERT_TRUE ends the test at the first extension that maps to nothing, before the next line
    // would dereference an empty optional.
    for (const auto& c : kExtensionCases) {
        auto type = UniformType::fromFilenameExtension(c.extension);
        ASSERT_TRUE(type) << c.extension;
        EXPECT_EQ(type->identifier(), c.identifier) << c.extension;
    }
}

struct MIMECase {
    std::string_view mimeType;
    std::string_view identifier;
};

// Both rtf MIME types map to one type, and "Application/PDF" checks that MIME look-ups ignore case
// too.
constexpr MIMECase kMIMECases[] = {
    {"application/pdf", "com.adobe.pdf"},
    {"Application/PDF", "com.adobe.pdf"},
    {"image/jpeg", "public.jpeg"},
    {"image/png", "public.png"},
    {"image/heic", "public.heic"},
    {"text/html", "public.html"},
    {"text/plain", "public.plain-text"},
    {"text/csv", "public.comma-separated-values-text"},
    {"application/json", "public.json"},
    {"text/rtf", "public.rtf"},
    {"application/rtf", "public.rtf"},
    {"application/octet-stream", "public.data"},
    {"inode/directory", "public.directory"},
    {"application/vnd.openxmlformats-officedocument.wordprocessingml.document",
     "org.openxmlformats.wordprocessingml.document"},
};

TEST(UniformType, MapsMIMETypesToTheirTypes)
{
    for (const auto& c : kMIMECases) {
        auto type = UniformType::fromMIMEType(c.mimeType);
        ASSERT_TRUE(type) << c.mimeType;
        EXPECT_EQ(type->identifier(), c.identifier) << c.mimeType;
    }
}

// Each key is close to a valid one: a trailing space, a leading or trailing dot, a compound
// extension, a MIME type with parameters, or an identifier absent from the table. All of them miss
// because look-ups match the whole lowercased string exactly. The empty key misses for all three
// kinds, since empty slots are never claimed.
TEST(UniformType, UnknownKeysGiveNoType)
{
    for (std::string_view key : {"", "unknown", "pdf ", ".pdf", "dyn.ah62d4rv4ge80", "public.pdf"})
        EXPECT_FALSE(UniformType::fromIdentifier(key)) << key;
    for (std::string_view key : {"", "xyz", ".pdf", "pdf.", "tar.gz"})
        EXPECT_FALSE(UniformType::fromFilenameExtension(key)) << key;
    for (std::string_view key : {"", "application/x-unknown", "text/html; charset=utf-8"})
        EXPECT_FALSE(UniformType::fromMIMEType(key)) << key;
}

TEST(UniformType, IdentifiersAreReadWithoutRegardToCase)
{
    auto type = UniformType::fromIdentifier("Public.JPEG");
    ASSERT_TRUE(type);
    EXPECT_EQ(type->identifier(), "public.jpeg");
    // Equality compares table indices, so look-ups of differently cased spellings give equal
    // values.
    EXPECT_EQ(*type, *UniformType::fromIdentifier("public.jpeg"));
}

struct ConformanceCase {
    std::string_view identifier;
    std::vector<std::string_view> conformsTo;
    std::vector<std::string_view> doesNotConformTo;
};

// The negative lists pick near relatives. heic is tested against its sibling heif, and html
// against xml (only xhtml is both). rtfd is tested against data because it descends through
// package and directory. public.data is tested against content, which only subtypes such as
// public.text add.
const ConformanceCase kConformanceCases[] = {
    {"public.jpeg",
     {"public.jpeg", "public.image", "public.data", "public.content", "public.item"},
     {"public.text", "com.adobe.pdf", "public.directory", "public.png"}},
    {"public.heic", {"public.heif-standard", "public.image", "public.data"}, {"public.heif", "public.text"}},
    {"com.adobe.pdf", {"public.data", "public.composite-content", "public.content"}, {"public.image", "public.text"}},
    {"public.html", {"public.text", "public.data"}, {"public.plain-text", "public.xml"}},
    {"public.rtf", {"public.text"}, {"public.plain-text", "com.apple.rtfd"}},
    {"com.apple.rtfd",
     {"com.apple.package", "public.directory", "public.composite-content"},
     {"public.data", "public.text", "public.rtf"}},
    {"public.comma-separated-values-text",
     {"public.delimited-values-text", "public.text", "public.data"},
     {"public.plain-text"}},
    {"net.daringfireball.markdown", {"public.plain-text", "public.text"}, {"public.html"}},
    {"public.shell-script",
     {"public.script", "public.source-code", "public.plain-text", "public.text"},
     {"public.executable"}},
    {"public.unix-executable", {"public.executable", "public.data"}, {"public.text"}},
    {"public.folder", {"public.directory", "public.item"}, {"public.data", "public.executable"}},
    {"org.openxmlformats.wordprocessingml.document",
     {"public.zip-archive", "public.archive", "public.data", "public.composite-content"},
     {"public.text"}},
    {"public.data", {"public.item"}, {"public.content", "public.text", "public.image"}},
};

TEST(UniformType, ConformanceFollowsParentsTransitively)
{
    for (const auto& c : kConformanceCases) {
        auto type = UniformType::fromIdentifier(c.identifier);
        ASSERT_TRUE(type) << c.identifier;
        for (auto family : c.conformsTo) {
            auto familyType = UniformType::fromIdentifier(family);
            // Asserting that each family exists makes a mistyped identifier in these cases fail
            // loudly instead of dereferencing an empty optional.
            ASSERT_TRUE(familyType) << family;
            EXPECT_TRUE(type->conformsTo(*familyType)) << c.identifier << " -> " << family;
        }
        for (auto family : c.doesNotConformTo) {
            auto familyType = UniformType::fromIdentifier(family);
            ASSERT_TRUE(familyType) << family;
            EXPECT_FALSE(type->conformsTo(*familyType)) << c.identifier << " -/-> " << family;
        }
    }
}

// Each factory must return the row with the listed identifier. A factory pointing at a different
// existing row would not throw, but it would fail here.
TEST(UniformType, NamedFamiliesAreTheTableEntries)
{
    const std::pair<UniformType, std::string_view> families[] = {
        {UniformType::data(), "public.data"},
        {UniformType::directory(), "public.directory"},
        {UniformType::executable(), "public.executable"},
        {UniformType::image(), "public.image"},
        {UniformType::pdf(), "com.adobe.pdf"},
        {UniformType::text(), "public.text"},
        {UniformType::html(), "public.html"},
        {UniformType::rtf(), "public.rtf"},
        {UniformType::rtfd(), "com.apple.rtfd"},
        {UniformType::package(), "com.apple.package"},
    };
    for (const auto& [type, identifier] : families)
        EXPECT_EQ(type.identifier(), identifier);
}

} // namespace
} // namespace quillbrae
