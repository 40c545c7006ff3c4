/*
 * Exercises Citation's JSON encoding and decoding. It covers key order and the omission of absent
 * fields, and round trips over edge cases. It also checks that a stored citation key is kept
 * rather than derived, how null, missing and unknown keys are read, the error kind and path for
 * each malformed document, and that invalid UTF-8 is replaced on output.
 */
#include "Citation/Citation.h"

#include "Platform/JSONReader.h"
#include "Platform/JSONWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillbrae {
namespace {

using Authors = std::vector<CitationAuthor>;
using Kind = JSONReadError::Kind;

// Parse and read errors both propagate to the caller as exceptions, which the rejection test
// catches.
Citation decode(std::string_view text)
{
    const auto document = parseJSON(text);
    return Citation::fromJSON(JSONReader(document));
}

TEST(CitationJSON, WritesKeysInFieldOrderAndLeavesAbsentFieldsOut)
{
    const Citation full("article", "T", Authors{{"Smith", "John"}, {"Plato"}}, 2020, "10.1/abc", "J", "P", "I",
                        "https://x.org/a", "A");
    // Keys come out as type, title, authors, year, containerTitle, publisher, doi, isbn, url,
    // abstract, citationKey, so doi follows publisher even though the constructor takes it before
    // the container title. An author without a given name has no given key.
    EXPECT_EQ(encodeJSON(full.toJSON()),
              R"({"type":"article","title":"T","authors":[{"family":"Smith","given":"John"},{"family":"Plato"}],)"
              R"("year":2020,"containerTitle":"J","publisher":"P","doi":"10.1/abc","isbn":"I","url":"https://x.org/a",)"
              R"("abstract":"A","citationKey":"smith2020"})");

    const Citation bare("misc", std::nullopt, Authors{}, std::nullopt);
    // Absent optionals are left out rather than written as null, authors is written even when
    // empty, and the derived key falls back to untitled.
    EXPECT_EQ(encodeJSON(bare.toJSON()), R"({"type":"misc","authors":[],"citationKey":"untitled"})");
}

TEST(CitationJSON, RoundTripsEveryShape)
{
    // Cases cover every field present, none present, every text empty with a negative year, and
    // text needing JSON escapes along with non-ASCII characters.
    std::vector<Citation> citations = {
        Citation("article", "T", Authors{{"Smith", "John"}, {"Plato"}}, 2020, "10.1/abc", "J", "P", "I", "U", "A"),
        Citation("misc", std::nullopt, Authors{}, std::nullopt),
        Citation("book", "", Authors{{"", ""}}, -44, "", "", "", "", "", ""),
        Citation("document", "Café 東京 \"quoted\" \\ / \n", Authors{{"Müller", "Jürgen"}}, 1999),
    };
    // A title of punctuation alone contributes nothing to the key (see the key cases), so this
    // checks that the round trip holds for such a key too.
    Citation emptyKey("misc", "!!!", Authors{}, std::nullopt);
    citations.push_back(emptyKey);
    for (const auto& citation : citations) {
        const auto text = encodeJSON(citation.toJSON());
        // Equality includes citationKey, so a decoder that derived the key again instead of
        // reading it would fail here.
        EXPECT_EQ(decode(text), citation) << text;
    }
}

TEST(CitationJSON, DecodingKeepsTheStoredKey)
{
    // The stored key smith2020 disagrees with the fields (Doe, 1999), which would derive doe1999;
    // decoding must keep it as stored.
    const auto decoded = decode(
        R"({"type":"article","title":"Other","authors":[{"family":"Doe"}],"year":1999,"citationKey":"smith2020"})");
    EXPECT_EQ(decoded.citationKey, "smith2020");
    EXPECT_EQ(decoded.authors, (Authors{{"Doe"}}));
    EXPECT_EQ(decoded.year, 1999);
}

TEST(CitationJSON, NullAndMissingOptionalsAreAbsentAndUnknownKeysIgnored)
{
    // Null reads as absent for optional fields, including an author's given name. Extra keys of
    // any shape are skipped, and an empty citationKey is accepted as it is.
    const auto decoded =
        decode(R"({"type":"misc","title":null,"authors":[{"family":"Doe","given":null}],"year":null,"doi":null,)"
               R"("extra":{"nested":[1,2]},"citationKey":""})");
    EXPECT_EQ(decoded.title, std::nullopt);
    EXPECT_EQ(decoded.authors, (Authors{{"Doe", std::nullopt}}));
    EXPECT_EQ(decoded.year, std::nullopt);
    EXPECT_EQ(decoded.doi, std::nullopt);
    EXPECT_EQ(decoded.containerTitle, std::nullopt);
    EXPECT_EQ(decoded.citationKey, "");
}

TEST(CitationJSON, RejectsMissingRequiredKeysAndWrongTypes)
{
    // Each case breaks one thing. A missing required key is keyNotFound, a null required value is
    // valueNotFound, a wrong JSON type or a fractional year is typeMismatch, and a year beyond the
    // 64-bit range is invalidValue. The path names the key, adds array index and nested key as in
    // authors[0].family, and is empty at the root.
    const struct {
        const char* document;
        Kind kind;
        const char* path;
    } cases[] = {
        {R"({"authors":[],"citationKey":"k"})", Kind::keyNotFound, "type"},
        {R"({"type":"misc","citationKey":"k"})", Kind::keyNotFound, "authors"},
        {R"({"type":"misc","authors":[]})", Kind::keyNotFound, "citationKey"},
        {R"({"type":null,"authors":[],"citationKey":"k"})", Kind::valueNotFound, "type"},
        {R"({"type":"misc","authors":null,"citationKey":"k"})", Kind::valueNotFound, "authors"},
        {R"({"type":"misc","authors":[],"year":"2020","citationKey":"k"})", Kind::typeMismatch, "year"},
        {R"({"type":"misc","authors":[],"year":2020.5,"citationKey":"k"})", Kind::typeMismatch, "year"},
        {R"({"type":"misc","authors":[],"year":18446744073709551615,"citationKey":"k"})", Kind::invalidValue, "year"},
        {R"({"type":"misc","authors":{},"citationKey":"k"})", Kind::typeMismatch, "authors"},
        {R"({"type":"misc","authors":["Smith"],"citationKey":"k"})", Kind::typeMismatch, "authors[0]"},
        {R"({"type":"misc","authors":[{"given":"John"}],"citationKey":"k"})", Kind::keyNotFound, "authors[0].family"},
        {R"({"type":"misc","authors":[{"family":1}],"citationKey":"k"})", Kind::typeMismatch, "authors[0].family"},
        {R"({"type":"misc","title":7,"authors":[],"citationKey":"k"})", Kind::typeMismatch, "title"},
        {R"({"type":"misc","authors":[],"citationKey":5})", Kind::typeMismatch, "citationKey"},
        {R"([])", Kind::typeMismatch, ""},
    };
    for (const auto& c : cases) {
        try {
            decode(c.document);
            // Reached only if decode returned, which every case here counts as a failure.
            ADD_FAILURE() << "decoded " << c.document;
        } catch (const JSONReadError& error) {
            EXPECT_EQ(error.kind(), c.kind) << c.document;
            EXPECT_EQ(error.path(), c.path) << c.document;
        }
    }
}

TEST(CitationJSON, InvalidUTF8IsWrittenAsReplacementCharacters)
{
    // \xC3 starts a two-byte sequence that is cut off, while \xFF and \x80 cannot start a UTF-8
    // character. Each such byte is written as U+FFFD, whose UTF-8 bytes are EF BF BD.
    Citation citation("misc", std::string("Caf\xC3"), Authors{{std::string("M\xFFller")}}, std::nullopt);
    citation.citationKey = std::string("k\x80");
    EXPECT_EQ(encodeJSON(citation.toJSON()),
              "{\"type\":\"misc\",\"title\":\"Caf\xEF\xBF\xBD\",\"authors\":[{\"family\":\"M\xEF\xBF\xBDller\"}],"
              "\"citationKey\":\"k\xEF\xBF\xBD\"}");
}

} // namespace
} // namespace quillbrae
