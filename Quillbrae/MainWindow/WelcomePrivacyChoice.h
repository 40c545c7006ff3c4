#pragma once

#include <QString>

#include <array>

namespace quillbrae {

// How far the app may go to identify a paper: the answers of the welcome sheet, in the order shown.
enum class WelcomePrivacyChoice { onDevice, catalogs, modelFallback };

inline constexpr std::array kWelcomePrivacyChoices{WelcomePrivacyChoice::onDevice, WelcomePrivacyChoice::catalogs,
                                                   WelcomePrivacyChoice::modelFallback};

// "onDevice", "catalogs", "modelFallback".
QString rawValue(WelcomePrivacyChoice choice);
QString title(WelcomePrivacyChoice choice);
QString description(WelcomePrivacyChoice choice);
// Said under the description; empty for the answers that have none.
QString extraNote(WelcomePrivacyChoice choice);
// Both answers that reach beyond this computer turn online lookups on; the model fallback chooses
// no provider.
bool allowsOnlineLookups(WelcomePrivacyChoice choice);

} // namespace quillbrae
