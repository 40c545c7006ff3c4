#pragma once

#include "Citation/OnDeviceLanguageModel.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillbrae {

class JSONReader;

// The citation fields the on-device model is made to produce for one document.
struct ExtractedCitation {
    std::optional<std::string> title;
    std::vector<std::string> authors;
    std::optional<std::int64_t> year;
    std::optional<std::string> doi;
    std::optional<std::string> venue;

    static const GenerationSchema& schema();

    // Reads the model's answer: a missing or null optional field is absent; a missing "authors" or
    // a value of the wrong type fails the read.
    static ExtractedCitation fromJSON(const JSONReader& reader);
};

} // namespace quillbrae
