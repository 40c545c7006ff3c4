#pragma once

#include "Citation/Citation.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

namespace quillbrae {

class BatchEntity;
class OnDeviceLanguageModel;
class StoreContext;

// What the on-device pass gives its reader of one document.
struct OnDeviceDocument {
    // The text the scan kept of it.
    QString sampleText;
    // "pdf", "image", "text", "richDocument" or "web".
    QString category;
    // Its file, where the batch's source folder can be reached now.
    std::optional<std::filesystem::path> file;
    // Its content's hash when it was scanned, so that a file changed since is not read in its place.
    QString sha256;
};

// Fills in the citations of a batch's documents that local extraction left without a title, by
// asking the on-device reader to read each one. Nothing leaves the computer. The scan runs it once
// the batch is saved, and the resolution run as its first stage. Built for one run.
class OnDeviceResolver {
public:
    // Reads one document; none when the reading has no citation.
    using Extractor =
        std::function<QCoro::Task<std::optional<Citation>>(OnDeviceDocument document, std::stop_token stopToken)>;

    // The enrichment source of the documents this pass fills.
    static inline const QString source = QStringLiteral("foundation-models");

    // The context must outlive the run.
    OnDeviceResolver(StoreContext& context, std::function<bool()> isAvailable, Extractor extractor);

    // Whether the on-device reader is ready (FoundationModelGate).
    static bool modelIsReady();
    // Asks a language model on this computer on a pool thread, one session per sample text.
    // Without a model nothing is asked and nothing comes back.
    static Extractor extractor(std::shared_ptr<const OnDeviceLanguageModel> model);
    // This computer's reader: the first page of a PDF read from its layout, on a pool thread
    // (PageLayoutCitationProvider). A document that is no PDF, whose file cannot be reached or
    // opened, or whose content changed since the scan, gives none.
    static Extractor pageLayoutExtractor();

    // Sends every document that has no title and has a sample text to the extractor, one document
    // at a time, and merges each answer that carries a title (even an empty one): such a document is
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
