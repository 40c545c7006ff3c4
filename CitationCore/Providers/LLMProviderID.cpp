/*
 * Looks up each provider's display name and models in a table indexed by the enum's integer value.
 */
#include "Providers/LLMProviderID.h"

#include <cstddef>

namespace quillbrae {
namespace {

struct ProviderFacts {
    std::string_view displayName;
    std::string_view defaultModel;
    std::optional<std::string_view> budgetModel;
};

// In the order of the cases.
constexpr ProviderFacts kFacts[] = {
    {"Anthropic", "claude-sonnet-5", "claude-haiku-4-5"},
    {"OpenAI", "gpt-5.6-terra", "gpt-5.6-luna"},
    {"Google Gemini", "gemini-3.6-flash", "gemini-3.5-flash-lite"},
    {"OpenAI-compatible server", "llama3.1", std::nullopt},
};
// A provider added to the raw values without a row here fails to compile instead of reading past
// the table.
static_assert(std::size(kFacts) == RawValues<LLMProviderID>::names.size());

const ProviderFacts& facts(LLMProviderID id)
{
    // Indexing relies on the enum's values running 0 to 3 in the same order as the rows of kFacts.
    return kFacts[static_cast<std::size_t>(id)];
}

} // namespace

std::string_view displayName(LLMProviderID id)
{
    return facts(id).displayName;
}

std::string_view defaultModel(LLMProviderID id)
{
    return facts(id).defaultModel;
}

std::optional<std::string_view> budgetModel(LLMProviderID id)
{
    return facts(id).budgetModel;
}

} // namespace quillbrae
