/*
 * Tests pin down the exact user message built from an extraction input, the citation JSON schema
 * and the schema described in words. The message tests compare whole strings, so any change to the
 * wording, the order of fields or the blank lines in the prompt fails them.
 */
#include "Providers/DirectLLMPrompt.h"

#include "Platform/JSONWriter.h"
#include "Providers/CorvaneExcerptBuilder.h"

#include <gtest/gtest.h>

namespace quillbrae {
namespace {

// The fixed instruction block that opens every message; its last line is blank, which separates it
// from the document's details.
constexpr std::string_view kInstructions = "Identify the bibliographic citation for the document described below.\n"
                                           "Respond with a single JSON object and nothing else.\n"
                                           "Use null for any field you cannot determine. Confidence is 0 to 1.\n"
                                           "Set \"needs_review\" to true unless the identification is certain.\n"
                                           "\n";

// Seven lines: four instruction lines, one blank line, then the filename and content type, with no
// newline after the last line.
TEST(DirectLLMPromptTest, BareInputGivesExactlySevenLines)
{
    // The filename is copied untrimmed, so its leading space gives two spaces after "Filename:"
    // and its trailing space is kept.
    const LLMExtractionInput input{"d1", " scan 01.pdf ", "com.adobe.pdf", std::nullopt, std::nullopt, {}, {}};
    EXPECT_EQ(DirectLLMPrompt::userMessage(input),
              std::string(kInstructions) + "Filename:  scan 01.pdf \nContent type: com.adobe.pdf");
}

TEST(DirectLLMPromptTest, KnownValuesAreTrimmedAndBlankOnesLeftOut)
{
    // The whitespace-only title is dropped, the author and DOI lose their outer whitespace, and
    // the empty ISBN is left out. Excerpt texts are kept exactly, including their spaces and
    // newlines.
    const LLMExtractionInput input{
        "d1",
        "paper.pdf",
        "com.adobe.pdf",
        "   ",
        "\tJane Smith\n",
        CorvaneIdentifiers{.doi = " 10.1000/xyz ", .arxivId = "2101.00001", .isbn = "", .pmid = "12345"},
        {{.kind = "head", .page = 1, .text = "First\nlines "},
         {.kind = "tail", .page = std::nullopt, .text = " last"}}};
    // The identifiers appear in the order DOI, arXiv ID, PubMed ID. Each excerpt is preceded by a
    // blank line and an "Excerpt (kind):" header, and the page number never appears in the
    // message.
    EXPECT_EQ(DirectLLMPrompt::userMessage(input),
              std::string(kInstructions)
                  + "Filename: paper.pdf\n"
                    "Content type: com.adobe.pdf\n"
                    "Embedded author: Jane Smith\n"
                    "DOI: 10.1000/xyz\n"
                    "arXiv ID: 2101.00001\n"
                    "PubMed ID: 12345\n"
                    "\n"
                    "Excerpt (head):\n"
                    "First\nlines \n"
                    "\n"
                    "Excerpt (tail):\n"
                    " last");
}

TEST(DirectLLMPromptTest, EmbeddedTitleComesFirstAmongTheKnownValues)
{
    // Only the title and the ISBN are known here, so the message must end with these two lines, in
    // that order, right after the content type.
    const LLMExtractionInput input{"d1", "a.pdf", "t", " A Title ", std::nullopt, CorvaneIdentifiers{.isbn = "978"},
                                   {}};
    EXPECT_TRUE(DirectLLMPrompt::userMessage(input).ends_with("Content type: t\nEmbedded title: A Title\nISBN: 978"));
}

TEST(DirectLLMPromptTest, SchemaIsTheCitationObject)
{
    // Both sides are encoded with encodeCanonicalJSON, so the ordered schema can be compared with
    // a plainly parsed object. The 0-to-1 range for confidence appears only in the words, not in
    // the schema.
    EXPECT_EQ(encodeCanonicalJSON(DirectLLMPrompt::jsonSchema()), encodeCanonicalJSON(nlohmann::json::parse(R"({
            "type": "object",
            "additionalProperties": false,
            "required": ["title", "authors", "year", "doi", "venue", "confidence", "needs_review"],
            "properties": {
                "title": {"type": ["string", "null"]},
                "authors": {"type": "array", "items": {"type": "string"}},
                "year": {"type": ["integer", "null"]},
                "doi": {"type": ["string", "null"]},
                "venue": {"type": ["string", "null"]},
                "confidence": {"type": "number"},
                "needs_review": {"type": "boolean"}
            }
        })")));
}

TEST(DirectLLMPromptTest, SchemaInstructionsAreOneLine)
{
    // Pins the exact length, so any edit to the wording must also update this count.
    EXPECT_EQ(DirectLLMPrompt::schemaInstructions.size(), 253u);
    EXPECT_EQ(DirectLLMPrompt::schemaInstructions.find('\n'), std::string_view::npos);
}

} // namespace
} // namespace quillbrae
