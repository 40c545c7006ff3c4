#pragma once

#include "Citation/Citation.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

namespace quillbrae {

class BatchEntity;
class OnDeviceLanguageModel;
class StoreContext;

// Fills in the citations of a batch's documents that local extraction left without a title, by
// asking the on-device language model to read each one's sample text. Nothing leaves the
// computer. The scan runs it once the batch is saved, and the resolution run as its first stage.
// Built for one run.
class OnDeviceResolver {
public:
    // Reads one document's text with the model; none when the answer has no citation.
    using Extractor = std::function<QCoro::Task<std::optional<Citation>>(QString text, std::stop_token stopToken)>;

    // The enrichment source of the documents this pass fills.
    static inline const QString source = QStringLiteral("foundation-models");

    // The context must outlive the run.
    OnDeviceResolver(StoreContext& context, std::function<bool()> isAvailable, Extractor extractor);

    // Whether the on-device model is ready (FoundationModelGate).
    static bool modelIsReady();
    // Asks the model on a pool thread, one session per text. Without a model, as on this computer,
    // which offers none, nothing is asked and nothing comes back.
    static Extractor extractor(std::shared_ptr<const OnDeviceLanguageModel> model);

    // Sends the sample text of every document that has no title to the extractor, one document at
    // a time, and merges each answer that carries a title (even an empty one): such a document is
    // "extracted" and needs review. A failed extraction leaves its document as it was. Saves once
    // at the end and gives the number of documents resolved; when the pass may not run, gives 0
    // and touches nothing. Throws ObjectStoreError when the save fails, and CancellationError when
    // the token stops: from then on no document is changed, and those changed before are saved
    // first. A batch deleted while the model reads ends the pass quietly with 0.
    QCoro::Task<int> resolve(std::shared_ptr<BatchEntity> batch, std::stop_token stopToken = {});

private:
    StoreContext& context_;
    std::function<bool()> isAvailable_;
    Extractor extractor_;
};

} // namespace quillbrae
