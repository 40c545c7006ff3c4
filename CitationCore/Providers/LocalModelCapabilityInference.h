#pragma once

#include "Providers/DiscoveredLocalModel.h"

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace quillbrae::LocalModelCapabilityInference {

// Vision and reasoning as guessed from the model's name, compared in lower case. Nothing guesses
// tools.
std::set<DiscoveredLocalModel::Capability> capabilities(std::string_view forName);

// As above, plus vision when one of the model families a server reports (Ollama does) is a vision
// family.
std::set<DiscoveredLocalModel::Capability> capabilities(std::string_view forName,
                                                        const std::vector<std::string>& families);

} // namespace quillbrae::LocalModelCapabilityInference
