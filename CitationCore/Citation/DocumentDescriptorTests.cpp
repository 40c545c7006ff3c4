/*
 * Tests DocumentCategory's raw values and the descriptor's JSON. It covers written key order and
 * UUID case, round trips for every category, and which altered documents read or fail, with their
 * error kind. It also checks equality. Each decoding case edits one key of the reference document.
 */
#include "Citation/DocumentDescriptor.h"

#include "JSONRecordReading.h"
#include "Platform/JSONWriter.h"

#include <gtest/gtest.h>

namespace quillbrae {
namespace {

using Kind = JSONReadError::Kind;

// The reference descriptor; kPaperJSON is its exact encoding, with the UUID written in upper case
// although it is parsed here from lower case.
const DocumentDescriptor kPaper{
    .id = *UUID::parse("e621e1f8-c36c-495a-93fc-0c247a3e6e5f"),
    .relativePath = "papers/Smith 2020.pdf",
    .contentType = "com.adobe.pdf",
    .category = DocumentCategory::pdf,
    .byteCount = 48213,
    .sha256 = "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08",
};

constexpr std::string_view kPaperJSON =
    R"({"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","relativePath":"papers/Smith 2020.pdf",)"
    R"("contentType":"com.adobe.pdf","category":"pdf","byteCount":48213,)"
    R"("sha256":"9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08"})";

TEST(DocumentCategory, ListsItsCasesAndReadsOnlyItsRawValues)
{
    // allCases lists the categories in declaration order.
    EXPECT_EQ(allCases<DocumentCategory>(),
              (std::array{DocumentCategory::pdf, DocumentCategory::image, DocumentCategory::text,
                          DocumentCategory::richDocument, DocumentCategory::web}));
    for (const auto category : allCases<DocumentCategory>())
        EXPECT_EQ(fromRawValue<DocumentCategory>(rawValue(category)), category) << rawValue(category);
    EXPECT_EQ(fromRawValue<DocumentCategory>("web"), DocumentCategory::web);
    // Raw values match exactly: there are no aliases and no case folding.
    EXPECT_EQ(fromRawValue<DocumentCategory>("html"), std::nullopt);
    EXPECT_EQ(fromRawValue<DocumentCategory>("PDF"), std::nullopt);
}

TEST(DocumentDescriptor, WritesEveryFieldInOrderWithAnUpperCaseUUID)
{
    EXPECT_EQ(encodeJSON(nlohmann::ordered_json(kPaper)), kPaperJSON);
}

TEST(DocumentDescriptor, ReadsBackWhatItWrote)
{
    // Each category is swapped in, so every raw value is written once and read back.
    for (const auto category : allCases<DocumentCategory>()) {
        auto descriptor = kPaper;
        descriptor.category = category;
        EXPECT_EQ(readRecord<DocumentDescriptor>(encodeJSON(nlohmann::ordered_json(descriptor))), descriptor)
            << rawValue(category);
    }
}

struct DecodeCase {
    const char* name;
    std::string json;
    std::optional<Kind> failure; // absent when the read succeeds
};

// kPaperJSON with one key's value replaced, or the key dropped when `value` is empty.
std::string paperWith(std::string_view key, std::string_view value)
{
    // Parsed as ordered_json so dump keeps the reference key order; a newly added key goes at the
    // end.
    auto json = nlohmann::ordered_json::parse(kPaperJSON);
    // Because of this, an empty value cannot stand for the empty string; the quoted text "" is
    // passed for that.
    if (value.empty())
        json.erase(std::string{key});
    else
        json[std::string{key}] = nlohmann::ordered_json::parse(value);
    return json.dump();
}

const std::vector<DecodeCase>& decodeCases()
{
    // Only JSON types, the UUID syntax and the category are checked. A negative size, an empty
    // hash, a lower-case UUID and an unknown key all read, while a shortened UUID fails as
    // invalidValue.
    static const std::vector<DecodeCase> cases = {
        {"category PDF", paperWith("category", R"("PDF")"), Kind::invalidValue},
        {"category document", paperWith("category", R"("document")"), Kind::invalidValue},
        {"category richDocument", paperWith("category", R"("richDocument")"), std::nullopt},
        {"category as a number", paperWith("category", "0"), Kind::typeMismatch},
        {"without sha256", paperWith("sha256", ""), Kind::keyNotFound},
        {"without id", paperWith("id", ""), Kind::keyNotFound},
        {"sha256 null", paperWith("sha256", "null"), Kind::valueNotFound},
        {"an extra url", paperWith("url", R"("file:///papers/Smith 2020.pdf")"), std::nullopt},
        {"a UUID that does not parse", paperWith("id", R"("E621E1F8-C36C-495A-93FC")"), Kind::invalidValue},
        {"a lower-case UUID", paperWith("id", R"("e621e1f8-c36c-495a-93fc-0c247a3e6e5f")"), std::nullopt},
        {"byteCount as text", paperWith("byteCount", R"("48213")"), Kind::typeMismatch},
        {"byteCount with a fraction", paperWith("byteCount", "1.5"), Kind::typeMismatch},
        {"a negative size", paperWith("byteCount", "-1"), std::nullopt},
        {"an empty hash", paperWith("sha256", R"("")"), std::nullopt},
    };
    return cases;
}

TEST(DocumentDescriptor, ReadsStrictlyByKeyAndTypeOnly)
{
    // readFailure gives the error kind, or nullopt when the read succeeds.
    for (const auto& c : decodeCases())
        EXPECT_EQ(readFailure<DocumentDescriptor>(c.json), c.failure) << c.name;
}

TEST(DocumentDescriptor, ComparesEveryFieldAndTextsByCanonicalEquivalence)
{
    auto decomposed = kPaper;
    decomposed.relativePath = "papers/Mu\u0308ller.pdf";
    auto composed = kPaper;
    composed.relativePath = "papers/M\u00FCller.pdf";
    // u followed by a combining diaeresis equals the precomposed ü in relativePath.
    EXPECT_EQ(decomposed, composed);

    auto otherSize = kPaper;
    otherSize.byteCount += 1;
    EXPECT_NE(otherSize, kPaper);
    auto otherID = kPaper;
    // Any other id makes the descriptors unequal even when every other field matches.
    otherID.id = UUID::random();
    EXPECT_NE(otherID, kPaper);
}

} // namespace
} // namespace quillbrae
