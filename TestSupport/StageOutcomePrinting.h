#pragma once

// Prints what a resolution stage did in a run, so that a failed comparison shows it in words.
// Header only.

#include "Resolution/ResolutionPipeline.h"

#include <ostream>

namespace quillbrae {

inline void PrintTo(const ResolutionPipeline::StageOutcome& outcome, std::ostream* stream)
{
    const char* kinds[] = {"skipped", "failed", "completed"};
    *stream << outcome.id.toStdString() << " (" << outcome.name.toStdString()
            << "): " << kinds[int(outcome.status.kind)] << " \"" << outcome.status.text.toStdString() << "\", "
            << outcome.resolvedCount;
}

} // namespace quillbrae
