#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string>

namespace quillbrae {

class JSONReader;

// One input of a service request: records JSON for the analyzer and the name it goes by (the
// source name of a profile, a side's label of a comparison).
struct LocalAnalysisXPCInput {
    std::string data; // raw bytes; Base64 on the wire
    std::string label;

    // "data" must be standard Base64; a text that is not fails the read as an invalid value.
    static LocalAnalysisXPCInput fromJSON(const JSONReader& reader);

    friend bool operator==(const LocalAnalysisXPCInput&, const LocalAnalysisXPCInput&) = default;
};

void to_json(nlohmann::ordered_json& json, const LocalAnalysisXPCInput& input);

} // namespace quillbrae
