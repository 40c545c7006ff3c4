/*
 * Tests the provider table and the configuration: each provider's raw value, display name and
 * models, exact raw-value matching in parsing and in JSON, when the model falls back to the
 * default, and which fields make two configurations differ.
 */
#include "Providers/LLMProviderConfiguration.h"

#include "Platform/JSONReader.h"
#include "Platform/JSONWriter.h"

#include <gtest/gtest.h>

namespace quillbrae {
namespace {

TEST(LLMProviderIDTest, TableOfProviders)
{
    struct Row {
        LLMProviderID id;
        std::string_view rawValue;
        std::string_view displayName;
        std::string_view defaultModel;
        std::optional<std::string_view> budgetModel;
    };
    // Rows are listed in the enum's case order, so row i is checked against the i-th value that
    // allCases returns.
    const Row rows[] = {
        {LLMProviderID::anthropic, "anthropic", "Anthropic", "claude-sonnet-5", "claude-haiku-4-5"},
        {LLMProviderID::openAI, "openAI", "OpenAI", "gpt-5.6-terra", "gpt-5.6-luna"},
        {LLMProviderID::gemini, "gemini", "Google Gemini", "gemini-3.6-flash", "gemini-3.5-flash-lite"},
        {LLMProviderID::openAICompatible, "openAICompatible", "OpenAI-compatible server", "llama3.1", std::nullopt},
    };
    const auto cases = allCases<LLMProviderID>();
    // A count mismatch stops the test here, before the loop could index rows past its end.
    ASSERT_EQ(cases.size(), std::size(rows));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Row& row = rows[i];
        EXPECT_EQ(cases[i], row.id) << row.rawValue;
        EXPECT_EQ(rawValue(row.id), row.rawValue);
        EXPECT_EQ(fromRawValue<LLMProviderID>(row.rawValue), row.id);
        EXPECT_EQ(displayName(row.id), row.displayName);
        EXPECT_EQ(defaultModel(row.id), row.defaultModel);
        EXPECT_EQ(budgetModel(row.id), row.budgetModel);
    }
}

TEST(LLMProviderIDTest, RawValuesMatchExactly)
{
    // Parsing is case-sensitive and the empty text names no provider, so each of these near-misses
    // gives nothing.
    for (const std::string_view text : {"openaicompatible", "Gemini", "OpenAI", "Anthropic", ""})
        EXPECT_EQ(fromRawValue<LLMProviderID>(text), std::nullopt) << text;
}

TEST(LLMProviderIDTest, JSONHoldsTheRawValue)
{
    EXPECT_EQ(encodeJSON(nlohmann::ordered_json(rawValue(LLMProviderID::gemini))), "\"gemini\"");
    // The other key holds the capitalised display-style form, which is not a raw value, so reading
    // it throws.
    const auto stored = nlohmann::json::parse(R"({"provider":"gemini","other":"Gemini"})");
    const JSONReader reader(stored);
    EXPECT_EQ(requiredRawValue<LLMProviderID>(reader, "provider"), LLMProviderID::gemini);
    EXPECT_THROW(requiredRawValue<LLMProviderID>(reader, "other"), JSONReadError);
}

TEST(LLMProviderConfigurationTest, ModelDefaultsOnlyWhenAbsent)
{
    EXPECT_EQ(LLMProviderConfiguration(LLMProviderID::openAI).model, "gpt-5.6-terra");
    // An empty model is kept rather than replaced by the default, and a model with spaces is kept
    // untrimmed.
    EXPECT_EQ(LLMProviderConfiguration(LLMProviderID::openAI, "").model, "");
    EXPECT_EQ(LLMProviderConfiguration(LLMProviderID::gemini, " my-model ").model, " my-model ");
    // The base address is kept even for a hosted provider that never sends to it.
    const LLMProviderConfiguration anthropic(LLMProviderID::anthropic, std::nullopt, "https://proxy.example");
    EXPECT_EQ(anthropic.id(), LLMProviderID::anthropic);
    EXPECT_EQ(anthropic.baseURL, "https://proxy.example");
}

TEST(LLMProviderConfigurationTest, EqualityCountsEveryField)
{
    const LLMProviderConfiguration plain(LLMProviderID::openAICompatible, "m");
    EXPECT_EQ(plain, LLMProviderConfiguration(LLMProviderID::openAICompatible, "m"));
    // A base address against none, a different provider, and a model differing only in letter case
    // each make the configurations unequal.
    EXPECT_NE(plain, LLMProviderConfiguration(LLMProviderID::openAICompatible, "m", "http://localhost:1234/v1"));
    EXPECT_NE(plain, LLMProviderConfiguration(LLMProviderID::openAI, "m"));
    EXPECT_NE(plain, LLMProviderConfiguration(LLMProviderID::openAICompatible, "M"));
}

} // namespace
} // namespace quillbrae
