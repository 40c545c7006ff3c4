#pragma once

#include "Citation/OnDeviceLanguageModel.h"

#include <optional>
#include <string>

namespace quillbrae {

class JSONReader;

// The file-name stem the on-device model is made to propose for a file.
struct GeneralFilenameSchema {
    std::optional<std::string> stem;

    static const GenerationSchema& schema();

    // A missing or null stem is absent; a stem that is not text fails the read.
    static GeneralFilenameSchema fromJSON(const JSONReader& reader);
};

} // namespace quillbrae
