/*
 * Tests the provider against a ScriptedLanguageModel that records each request and answers with
 * fixed JSON or throws a stored exception. The tests check the exact instructions, prompt and
 * schema sent, the mapping of a good answer, refusal of an untitled answer, failure on badly
 * shaped answers, and that model errors and cancellation pass through.
 */
#include "Citation/FoundationModelsProvider.h"

#include "Citation/ExtractedCitation.h"
#include "ScriptedLanguageModel.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <stdexcept>

namespace quillbrae {
namespace {

TEST(FoundationModelsProvider, SendsTheInstructionsPromptAndSchema)
{
    // A minimal answer with a title and an empty authors list, so the call succeeds and only the
    // recorded request matters.
    ScriptedLanguageModel model(nlohmann::json{{"title", "T"}, {"authors", nlohmann::json::array()}});
    const std::string text = "  First page\n\nwith its own spacing  ";
    FoundationModelsProvider(model).extract(text, {});

    ASSERT_EQ(model.requests.size(), 1u);
    const auto& request = model.requests.front();
    EXPECT_EQ(request.instructions,
              "You extract bibliographic metadata from the first page of an academic document.\n"
              "Classify each piece of text: the title is the prominent heading; authors are people;\n"
              "the venue is the journal or conference; the year is the publication date. Never put a\n"
              "venue, date, or publisher in the authors list. Copy values verbatim and leave a field\n"
              "nil if you cannot determine it from the text.");
    // The text is appended untrimmed, with its own spacing kept.
    EXPECT_EQ(request.prompt, "Extract the citation fields from this document text:\n\n" + text);
    EXPECT_EQ(request.schema, ExtractedCitation::schema());
}

TEST(FoundationModelsProvider, SchemaDescribesTheFiveFields)
{
    const auto& schema = ExtractedCitation::schema();
    EXPECT_EQ(schema.typeName, "ExtractedCitation");
    EXPECT_EQ(schema.description, "A single bibliographic citation extracted from document text.");
    // authors is the only property whose last flag is false, and an answer missing it fails in the
    // wrong-shape test below.
    const std::vector<GenerationProperty> expected = {
        {"title", "The work's full title, verbatim. Leave nil if not clearly present.", GenerationValueType::text,
         true},
        {"authors", "Author full names in document order, e.g. 'Jane A. Smith'.", GenerationValueType::textList, false},
        {"year", "Four-digit publication year.", GenerationValueType::integer, true},
        {"doi", "DOI without the 'https://doi.org/' prefix, e.g. '10.1000/xyz'.", GenerationValueType::text, true},
        {"venue", "Journal, conference, or book/container title.", GenerationValueType::text, true},
    };
    EXPECT_EQ(schema.properties, expected);
}

TEST(FoundationModelsProvider, MapsTheAnswer)
{
    ScriptedLanguageModel model(nlohmann::json{{"title", "Attention Is All You Need"},
                                               {"authors", {"Ashish Vaswani", "Noam Shazeer"}},
                                               {"year", 2017},
                                               {"doi", nullptr},
                                               {"venue", "NeurIPS"}});
    // A null doi reads as absent, and the key is built from the first author's family name and the
    // year: vaswani2017.
    const auto citation = FoundationModelsProvider(model).extract("text", {});
    ASSERT_TRUE(citation);
    EXPECT_EQ(citation->title, "Attention Is All You Need");
    EXPECT_EQ(citation->authors, (std::vector<CitationAuthor>{{"Vaswani", "Ashish"}, {"Shazeer", "Noam"}}));
    EXPECT_EQ(citation->year, 2017);
    EXPECT_EQ(citation->doi, std::nullopt);
    EXPECT_EQ(citation->containerTitle, "NeurIPS");
    EXPECT_EQ(citation->citationKey, "vaswani2017");
}

TEST(FoundationModelsProvider, AnswerWithoutTitleGivesNoCitation)
{
    ScriptedLanguageModel model(nlohmann::json{{"authors", {"Jane Smith"}}, {"year", 2020}, {"doi", "10.1/x"}});
    // Author, year and DOI are present, but without a title no citation results.
    EXPECT_EQ(FoundationModelsProvider(model).extract("text", {}), std::nullopt);
}

TEST(FoundationModelsProvider, AnswerOfTheWrongShapeFails)
{
    // Each reply has a wrong shape: authors missing, a numeric title, authors as a single string,
    // a non-string author, the year as a string, and a fractional year.
    const nlohmann::json replies[] = {
        {{"title", "T"}},
        {{"title", 3}, {"authors", nlohmann::json::array()}},
        {{"title", "T"}, {"authors", "Jane Smith"}},
        {{"title", "T"}, {"authors", {1}}},
        {{"title", "T"}, {"authors", nlohmann::json::array()}, {"year", "2020"}},
        {{"title", "T"}, {"authors", nlohmann::json::array()}, {"year", 2020.5}},
    };
    for (const auto& reply : replies) {
        ScriptedLanguageModel model(reply);
        EXPECT_ANY_THROW(FoundationModelsProvider(model).extract("text", {})) << reply.dump();
    }
}

TEST(FoundationModelsProvider, PassesTheModelsErrorsOn)
{
    ScriptedLanguageModel refusing(std::make_exception_ptr(std::runtime_error("refused")));
    // The stored exception is rethrown by the model and reaches the caller as the same type.
    EXPECT_THROW(FoundationModelsProvider(refusing).extract("text", {}), std::runtime_error);

    ScriptedLanguageModel model(nlohmann::json{{"title", "T"}, {"authors", nlohmann::json::array()}});
    std::stop_source stop;
    stop.request_stop();
    // The stop is requested before the call, and the resulting CancellationError reaches the
    // caller without being caught by the provider.
    EXPECT_THROW(FoundationModelsProvider(model).extract("text", stop.get_token()), CancellationError);
}

} // namespace
} // namespace quillbrae
