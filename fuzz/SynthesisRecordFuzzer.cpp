// Synthesis requests, and the results a model returns, which are held against the evidence that
// was sent. The first byte picks the record.
#include "FuzzInput.h"
#include "Synthesis/EvidenceSynthesisRequest.h"
#include "Synthesis/EvidenceSynthesisResult.h"
#include "Synthesis/SynthesisValidationError.h"

namespace {

using namespace quillbrae;

const EvidenceSynthesisRequest& sentRequest()
{
    // Two excerpts, "E1" and "E2", the second without a title; a decoded result is checked against
    // these IDs and this scope hash.
    static const EvidenceSynthesisRequest request{
        "Does the treatment work?",
        "A literature review",
        {{"E1", "document-1", "First study", 1, "The treatment reduced symptoms."},
         {"E2", "document-2", "", 3, "No effect was seen in the control group."}},
        "scope-1",
        {SynthesisLimits::standardEvidenceCount, SynthesisLimits::standardEvidenceCharacters}};
    return request;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto selected = fuzz::selectReader(fuzz::inputText(data, size));
    if (!selected)
        return 0;
    try {
        // An even selector only decodes a request; an odd one decodes a result and, if one is
        // returned, validates it against the request.
        if (selected->selector % 2 == 0) {
            fuzz::readStoredRecord<EvidenceSynthesisRequest>(selected->rest);
        } else if (const auto result = fuzz::readStoredRecord<EvidenceSynthesisResult>(selected->rest)) {
            result->validate(sentRequest().evidence(), sentRequest().scopeHash());
        }
    } catch (const SynthesisValidationError&) {
    }
    return 0;
}
