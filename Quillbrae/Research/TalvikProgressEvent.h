#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string>

namespace quillbrae {

// One progress report of a service call, as the caller receives it.
struct TalvikProgressEvent {
    std::string event; // "progress" for every event the client makes
    std::string phase; // the call's operation
    double fraction = 0; // as the service reported it, neither clamped nor reordered
    std::string message;

    // The event for a fraction the service reported while running `operation`.
    static TalvikProgressEvent progress(const std::string& operation, double fraction);

    friend bool operator==(const TalvikProgressEvent&, const TalvikProgressEvent&) = default;
};

void to_json(nlohmann::ordered_json& json, const TalvikProgressEvent& event);

} // namespace quillbrae
