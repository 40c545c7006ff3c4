#pragma once

#include "Platform/RawValues.h"

#include <array>
#include <optional>
#include <string_view>

namespace quillbrae {

// The direct model providers; the user settings store the chosen one as its raw value, and JSON
// holds it as that text (rawValue, fromRawValue; requiredRawValue to read it).
enum class LLMProviderID { anthropic, openAI, gemini, openAICompatible };

template <>
struct RawValues<LLMProviderID> {
    static constexpr std::array<std::string_view, 4> names{"anthropic", "openAI", "gemini", "openAICompatible"};
};

// The provider's name for people.
std::string_view displayName(LLMProviderID id);
// The model used when the user has chosen none.
std::string_view defaultModel(LLMProviderID id);
// The provider's cheaper model; absent for OpenAI-compatible servers, whose models are unknown.
std::optional<std::string_view> budgetModel(LLMProviderID id);

} // namespace quillbrae
