/*
 * Guesses a local model's vision and reasoning capabilities by matching its lower-cased name
 * against two patterns, and adds vision when any reported family is one of a fixed list of vision
 * families.
 */
#include "Providers/LocalModelCapabilityInference.h"

#include "Platform/Text.h"
#include "Platform/TextPattern.h"

#include <algorithm>
#include <array>

namespace quillbrae::LocalModelCapabilityInference {
namespace {

using Capability = DiscoveredLocalModel::Capability;

bool isVisionFamily(std::string_view loweredFamily)
{
    static constexpr std::array<std::string_view, 7> kVisionFamilies{"clip",  "mllama", "qwen2vl", "qwen2.5vl",
                                                                     "llava", "mllava", "siglip"};
    // Whole-name equality, so a family such as clip-vit does not count.
    return std::ranges::find(kVisionFamilies, loweredFamily) != kVisionFamilies.end();
}

} // namespace

std::set<Capability> capabilities(std::string_view forName)
{
    // A vl counts only as its own token or right before a tag's colon, so qwen2-vl and
    // qwen2.5vl:7b match while internvl and model-vlm do not.
    static const TextPattern kVision(
        R"(llava|[-._]vl($|[-._:])|vl:|gemma3|moondream|minicpm-?v|pixtral|llama-?3\.2-vision)");
    // r1 must begin the name or follow a separator, and end it or precede one: deepseek-r1:8b
    // matches, model-r10 and xr1 do not.
    static const TextPattern kReasoning(R"((^|[-._/:])r1($|[-._:])|qwq|think)");
    const std::string lowered = lowercased(forName);
    std::set<Capability> found;
    if (kVision.firstMatch(lowered))
        found.insert(Capability::vision);
    if (kReasoning.firstMatch(lowered))
        found.insert(Capability::reasoning);
    return found;
}

std::set<Capability> capabilities(std::string_view forName, const std::vector<std::string>& families)
{
    std::set<Capability> found = capabilities(forName);
    if (std::ranges::any_of(families, [](const std::string& family) { return isVisionFamily(lowercased(family)); }))
        found.insert(Capability::vision);
    return found;
}

} // namespace quillbrae::LocalModelCapabilityInference
