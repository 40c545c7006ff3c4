#pragma once

#include "Citation/Citation.h"
#include "Citation/OnDeviceLanguageModel.h"

#include <optional>
#include <stop_token>
#include <string>

namespace quillbrae {

// Asks the on-device model for one document's citation, in a session of its own, so several
// extractions may run at once. It does not ask FoundationModelGate; callers do.
class FoundationModelsProvider {
public:
    explicit FoundationModelsProvider(const OnDeviceLanguageModel& model);

    // The text is sent as given; the caller decides how much of the document to pass. Absent when
    // the answer has no usable title. Whatever the model raises is passed on unchanged.
    std::optional<Citation> extract(const std::string& fromText, std::stop_token stopToken) const;

private:
    const OnDeviceLanguageModel& model_;
};

} // namespace quillbrae
