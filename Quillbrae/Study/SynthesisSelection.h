#pragma once

#include "Synthesis/PageTextSpan.h"

#include <QUuid>

#include <vector>

namespace quillbrae {

// The pages the user chose as evidence in one stored study-text version. Not stored and never
// coded as JSON; it lives as long as the user keeps it.
struct SynthesisSelection {
    // The id of the DocumentTextArtifactEntity the spans point into, not the document's.
    QUuid artifactID;
    // In the order they are resolved.
    std::vector<PageTextSpan> spans;

    friend bool operator==(const SynthesisSelection&, const SynthesisSelection&) = default;
};

} // namespace quillbrae
