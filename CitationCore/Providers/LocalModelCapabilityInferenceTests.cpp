/*
 * Tests the name-based guesses case by case, including the token boundaries of vl and r1, a name
 * matching both patterns and the empty name, and that reported families add vision only by whole,
 * case-insensitive name.
 */
#include "Providers/LocalModelCapabilityInference.h"

#include "Platform/RawValues.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillbrae {
namespace {

using Capability = DiscoveredLocalModel::Capability;
using Capabilities = std::set<Capability>;

const Capabilities kNone{};
const Capabilities kVision{Capability::vision};
const Capabilities kReasoning{Capability::reasoning};
const Capabilities kBoth{Capability::vision, Capability::reasoning};

// Prints a set as its raw values, so a failing case shows which capabilities came back.
std::string describe(const Capabilities& capabilities)
{
    std::string text = "{";
    for (const Capability capability : capabilities)
        text += std::string(rawValue(capability)) + " ";
    return text + "}";
}

TEST(LocalModelCapabilityInference, GuessesFromTheLowerCasedName)
{
    struct Case {
        std::string_view name;
        // Each case holds a reference to one of the shared sets above, which outlive the array.
        const Capabilities& expected;
    };
    // For example, model-vlm fails the vl rule because m follows vl, and phi4-reasoning contains
    // neither think, qwq nor a separate r1.
    const Case cases[] = {
        {"LLaVA:13B", kVision},
        {"llama3.2-vision:11b", kVision},
        {"llama-3.2-vision", kVision},
        {"minicpm-v:8b", kVision},
        {"minicpmv", kVision},
        {"pixtral-12b", kVision},
        {"gemma3:4b", kVision},
        {"moondream", kVision},
        {"qwen2.5vl:7b", kVision}, // vl right before the tag's colon
        {"Qwen2.5-VL-7B-Instruct", kVision}, // -vl- as its own token
        {"internvl", kNone}, // vl inside a word
        {"qwen2-vl", kVision}, // -vl at the end
        {"qwen2.vl_x", kVision},
        {"model-vlm", kNone},
        {"deepseek-r1:8b", kReasoning},
        {"r1-1776", kReasoning},
        {"org/r1", kReasoning},
        {"model-r10", kNone}, // r1 must end a token
        {"xr1", kNone}, // and start one
        {"qwq:32b", kReasoning},
        {"ThinkModel", kReasoning},
        {"qwen3-thinking", kReasoning},
        {"phi4-reasoning", kNone},
        {"qwen3:8b", kNone},
        {"gemma2:9b", kNone},
        {"mistral-nemo", kNone},
        {"tool-use-model", kNone}, // nothing guesses tools
        {"llava-r1", kBoth},
        {"", kNone},
    };
    // Whole sets are compared, so an extra capability fails a case just as a missing one does.
    for (const auto& c : cases)
        EXPECT_EQ(LocalModelCapabilityInference::capabilities(c.name), c.expected)
            << c.name << " gave " << describe(LocalModelCapabilityInference::capabilities(c.name));
}

TEST(LocalModelCapabilityInference, VisionFamiliesAddVision)
{
    struct Case {
        std::string_view name;
        std::vector<std::string> families;
        const Capabilities& expected;
    };
    // Families are lowered before comparison, so Qwen2.5VL and SigLIP match; the name rules still
    // apply, so deepseek-r1 with qwen2vl gives both.
    const Case cases[] = {
        {"qwen-custom", {"Qwen2.5VL"}, kVision},
        {"qwen-custom", {"llama"}, kNone},
        {"my-model", {"llama", "clip"}, kVision},
        {"my-model", {"mllama"}, kVision},
        {"my-model", {"SigLIP"}, kVision},
        {"my-model", {"clip-vit"}, kNone}, // whole names only
        {"deepseek-r1:8b", {"qwen2vl"}, kBoth},
        {"deepseek-r1:8b", {}, kReasoning},
        {"llava:7b", {}, kVision},
    };
    // The two-argument overload is used even with no families, where it must agree with the name
    // alone.
    for (const auto& c : cases) {
        const auto found = LocalModelCapabilityInference::capabilities(c.name, c.families);
        EXPECT_EQ(found, c.expected) << c.name << " with " << c.families.size() << " families gave " << describe(found);
    }
}

} // namespace
} // namespace quillbrae
