#pragma once

#include "Providers/LLMProviderID.h"

#include <QString>

namespace quillbrae {

class AppSettings;

// The model setting each provider's direct requests use, as stored: empty asks for the provider's
// default. Every provider has its own setting; OpenAI-compatible servers share one.
const QString& directModelSetting(const AppSettings& settings, LLMProviderID provider);
void setDirectModelSetting(AppSettings& settings, LLMProviderID provider, const QString& model);

} // namespace quillbrae
