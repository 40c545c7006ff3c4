#pragma once

#include <nlohmann/json_fwd.hpp>

#include <stop_token>
#include <string>
#include <vector>

namespace quillbrae {

enum class GenerationValueType { text, integer, textList };

// One property of a structured answer, with the description the model is shown.
struct GenerationProperty {
    std::string name;
    std::string description;
    GenerationValueType type;
    bool isOptional;

    friend bool operator==(const GenerationProperty&, const GenerationProperty&) = default;
};

// The typed structure a model is made to produce: a named, described type whose properties carry
// no value constraints beyond their types.
struct GenerationSchema {
    std::string typeName;
    std::string description;
    std::vector<GenerationProperty> properties;

    friend bool operator==(const GenerationSchema&, const GenerationSchema&) = default;
};

// A language model that runs on this computer. Each call is one request in a fresh session opened
// with the instructions and no tools; the schema is included in the prompt and the default
// generation options apply (no sampling mode, temperature or length limit). The answer is a JSON
// object keyed by the schema's property names. Whatever the model raises is passed on; a stopped
// token ends the call with CancellationError.
class OnDeviceLanguageModel {
public:
    virtual ~OnDeviceLanguageModel() = default;

    virtual nlohmann::json respond(const std::string& instructions, const std::string& prompt,
                                   const GenerationSchema& schema, std::stop_token stopToken) const = 0;
};

} // namespace quillbrae
