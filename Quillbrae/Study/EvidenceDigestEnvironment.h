#pragma once

#include "Synthesis/DocumentTextArtifact.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace quillbrae {

class AppSettings;
class StoreContext;

// Turns evidence excerpts into the text of a digest; may fail with any error, which the digest
// passes on.
using EvidenceTextProducer = std::function<QCoro::Task<QString>(std::vector<EvidencePreview>)>;

// What the Evidence Digest works with besides the selection and the two flags of the hosted path.
struct EvidenceDigestEnvironment {
    // Where the study-text versions are fetched; must outlive the digest.
    StoreContext& context;
    // Read for allowOnlineLookups; must outlive the digest.
    const AppSettings& settings;
    EvidenceTextProducer localSynthesizer;
    EvidenceTextProducer hostedSynthesizer;
    // The character budget of all excerpts together.
    std::int64_t maximumCharacters = 0;
};

} // namespace quillbrae
