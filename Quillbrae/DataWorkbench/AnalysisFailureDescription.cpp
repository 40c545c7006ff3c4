/*
 * Turns a failure into text for the user: a LocalAnalysisError gives its own description, decoded
 * as UTF-8, and any other exception falls back to localizedDescription.
 */
#include "DataWorkbench/AnalysisFailureDescription.h"

#include "Foundation/FailureDescription.h"
#include "Research/LocalAnalysisError.h"

namespace quillbrae {

QString localizedAnalysisDescription(const std::exception& failure)
{
    if (const auto* error = dynamic_cast<const LocalAnalysisError*>(&failure)) {
        const std::string_view description = error->description();
        return QString::fromUtf8(description.data(), static_cast<qsizetype>(description.size()));
    }
    return localizedDescription(failure);
}

} // namespace quillbrae
