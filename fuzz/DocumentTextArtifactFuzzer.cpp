// Stored document texts, read back and asked for the previews their own evidence spans point at.
#include "FuzzInput.h"
#include "Synthesis/DocumentTextArtifact.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace quillbrae;
    const auto artifact = fuzz::readStoredRecord<DocumentTextArtifact>(fuzz::inputText(data, size));
    if (!artifact)
        return 0;
    for (const DocumentEvidenceSpan& evidence : artifact->evidence)
        artifact->evidencePreview(evidence.span, 500);
    return 0;
}
