#pragma once

#include "Citation/OnDeviceLanguageModel.h"

#include <optional>
#include <stop_token>
#include <string>

namespace quillbrae {

// Asks the on-device model for a short descriptive file-name stem, in a session of its own. It does
// not ask FoundationModelGate; callers do.
class GeneralFilenameProvider {
public:
    explicit GeneralFilenameProvider(const OnDeviceLanguageModel& model);

    // Both texts are sent as given. Absent when the model names no stem or the stem sanitises to
    // nothing. Whatever the model raises is passed on unchanged.
    std::optional<std::string> suggestFilename(const std::string& fromText, const std::string& contentType,
                                               std::stop_token stopToken) const;

private:
    const OnDeviceLanguageModel& model_;
};

} // namespace quillbrae
