/*
 * Builds progress events and writes them as JSON with keys in a fixed order: event, phase,
 * fraction, message.
 */
#include "Research/TalvikProgressEvent.h"

#include <nlohmann/json.hpp>

namespace quillbrae {

TalvikProgressEvent TalvikProgressEvent::progress(const std::string& operation, double fraction)
{
    // A fraction of 1.0 or more (e.g. 1.2) reads as complete; anything below, negatives included,
    // reads as still running.
    return {.event = "progress",
            .phase = operation,
            .fraction = fraction,
            .message = fraction >= 1.0 ? "Analysis complete" : "Analyzing locally"};
}

void to_json(nlohmann::ordered_json& json, const TalvikProgressEvent& event)
{
    json = {{"event", event.event}, {"phase", event.phase}, {"fraction", event.fraction}, {"message", event.message}};
}

} // namespace quillbrae
