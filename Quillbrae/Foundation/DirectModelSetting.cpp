/*
 * Maps a provider id to its own stored direct-model getter or setter on AppSettings. Each named
 * provider has a separate setting, and the compatible-server case shares one.
 */
#include "Foundation/DirectModelSetting.h"

#include "Foundation/AppSettings.h"

namespace quillbrae {

const QString& directModelSetting(const AppSettings& settings, LLMProviderID provider)
{
    switch (provider) {
    case LLMProviderID::anthropic:
        return settings.directModelAnthropic();
    case LLMProviderID::openAI:
        return settings.directModelOpenAI();
    case LLMProviderID::gemini:
        return settings.directModelGemini();
    // This case breaks out instead of returning, so it and any value the switch does not list fall
    // through to the shared compatible setting below.
    case LLMProviderID::openAICompatible:
        break;
    }
    return settings.directModelCompatible();
}

void setDirectModelSetting(AppSettings& settings, LLMProviderID provider, const QString& model)
{
    switch (provider) {
    case LLMProviderID::anthropic:
        return settings.setDirectModelAnthropic(model);
    case LLMProviderID::openAI:
        return settings.setDirectModelOpenAI(model);
    case LLMProviderID::gemini:
        return settings.setDirectModelGemini(model);
    case LLMProviderID::openAICompatible:
        break;
    }
    settings.setDirectModelCompatible(model);
}

} // namespace quillbrae
