/*
 * Drives GeneralFilenameProvider with a ScriptedLanguageModel that records each request and
 * answers with a fixed JSON reply or a stored exception. The tests check what is sent, the
 * schema's wording, how replies are sanitised and that failures reach the caller.
 */
#include "Citation/GeneralFilenameProvider.h"

#include "Citation/GeneralFilenameSchema.h"
#include "ScriptedLanguageModel.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <stdexcept>

namespace quillbrae {
namespace {

TEST(GeneralFilenameProvider, SendsTheInstructionsPromptAndSchema)
{
    // Both texts carry outer white space, so the prompt check below shows that nothing is trimmed
    // before sending.
    ScriptedLanguageModel model(nlohmann::json{{"stem", "Quarterly Sales Report"}});
    EXPECT_EQ(GeneralFilenameProvider(model).suggestFilename(" Q3 sales\n", "com.adobe.pdf ", {}),
              "Quarterly Sales Report");

    // One call to suggestFilename must make exactly one request to the model.
    ASSERT_EQ(model.requests.size(), 1u);
    const auto& request = model.requests.front();
    EXPECT_EQ(request.instructions,
              "You name files. Given the text content (or OCR/description) of a file, propose a short,\n"
              "descriptive filename stem of 3 to 6 words \u2014 no file extension, no path characters. If the\n"
              "content is too sparse to name meaningfully, leave the stem nil.");
    EXPECT_EQ(request.prompt, "Content type: com.adobe.pdf \n\nFile content:\n Q3 sales\n");
    EXPECT_EQ(request.schema, GeneralFilenameSchema::schema());
}

TEST(GeneralFilenameProvider, SchemaDescribesTheStem)
{
    const auto& schema = GeneralFilenameSchema::schema();
    EXPECT_EQ(schema.typeName, "GeneralFilenameSchema");
    EXPECT_EQ(schema.description, "A concise descriptive filename stem for a file.");
    const std::vector<GenerationProperty> expected = {
        {"stem",
         "A short descriptive filename stem, 3 to 6 words, no extension and no path characters. Leave nil if the "
         "content cannot be named meaningfully.",
         GenerationValueType::text, true},
    };
    EXPECT_EQ(schema.properties, expected);
}

TEST(GeneralFilenameProvider, SanitisesTheAnswer)
{
    // Traced: in "Budget/2024: Draft" the "/" and ":" become spaces, giving "Budget 2024  Draft",
    // whose double space then collapses. " / " leaves only spaces and so no stem. A null or
    // missing stem reaches the mapper as absent.
    const struct {
        nlohmann::json reply;
        std::optional<std::string> expected;
    } cases[] = {
        {{{"stem", "Budget/2024: Draft"}}, "Budget 2024 Draft"},
        {{{"stem", " / "}}, std::nullopt},
        {{{"stem", nullptr}}, std::nullopt},
        {nlohmann::json::object(), std::nullopt},
    };
    for (const auto& c : cases) {
        ScriptedLanguageModel model(c.reply);
        EXPECT_EQ(GeneralFilenameProvider(model).suggestFilename("text", "public.plain-text", {}), c.expected)
            << c.reply.dump();
    }
}

// A stem of the wrong JSON type fails the read in fromJSON, and an exception from the model comes
// out with its own type.
TEST(GeneralFilenameProvider, PassesFailuresOn)
{
    ScriptedLanguageModel wrongType(nlohmann::json{{"stem", 42}});
    EXPECT_ANY_THROW(GeneralFilenameProvider(wrongType).suggestFilename("text", "public.plain-text", {}));

    ScriptedLanguageModel failing(std::make_exception_ptr(std::runtime_error("context too long")));
    EXPECT_THROW(GeneralFilenameProvider(failing).suggestFilename("text", "public.plain-text", {}), std::runtime_error);
}

} // namespace
} // namespace quillbrae
