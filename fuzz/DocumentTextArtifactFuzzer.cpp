// Stored document texts, read back and asked for the previews their own section and evidence spans
// point at.
#include "FuzzInput.h"
#include "Synthesis/DocumentTextArtifact.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace quillbrae;
    const auto artifact = fuzz::readStoredRecord<DocumentTextArtifact>(fuzz::inputText(data, size));
    if (!artifact)
        return 0;
    for (const DocumentSectionSpan& section : artifact->sections)
        artifact->evidencePreview(section.span, 500);
    for (const DocumentEvidenceSpan& evidence : artifact->evidence)
        artifact->evidencePreview(evidence.span, 500);
    return 0;
}
