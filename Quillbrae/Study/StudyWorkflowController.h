#pragma once

#include "ResearchEntities/ResearchProject.h"
#include "ResearchEntities/StudyArtifactCandidateEntity.h"
#include "Study/SynthesisSelection.h"
#include "Synthesis/DocumentTextArtifact.h"
#include "Synthesis/PageTextSpan.h"
#include "Synthesis/StudyArtifactDiscoverer.h"

#include <QObject>
#include <QString>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace quillbrae {

class DocumentEntity;
class StoreContext;

// What an Evidence Digest made: its text and the excerpts it was made from.
struct StudySynthesisResult {
    QString text;
    std::vector<EvidencePreview> evidence;

    friend bool operator==(const StudySynthesisResult&, const StudySynthesisResult&) = default;
};

// The study side of one research project's data workbench: which documents are being extracted
// and why an extraction failed, whether table and figure discovery may run, the pages chosen as
// evidence, and the state of the offline Evidence Digest. Every data workbench of a project works
// with the project's one controller (forProject), so the pages ticked and the digest made are still
// there when the user comes back from another screen, such as Settings; the model synthesis panel
// observes the same one. Nothing of it is stored.
//
// Main thread only, like the store context. Every change of a published property emits changed()
// (a change of the selection emits selectionChanged() first), so that views redraw from it.
class StudyWorkflowController : public QObject {
    Q_OBJECT

public:
    // The budget that the Evidence Digest and the synthesis panel give the selection's excerpts.
    static constexpr std::int64_t evidenceCharacterBudget = 12'000;
    // The extraction version of the default extraction.
    static inline const QString extractionVersion = QStringLiteral("1");

    // Stands in for the default extraction (tests); may throw anything.
    using Extractor = std::function<QCoro::Task<DocumentTextArtifact>(std::shared_ptr<DocumentEntity>)>;

    // The initial state: nothing extracting, no errors, no selection, no digest.
    explicit StudyWorkflowController(QObject* parent = nullptr);

    // The project's controller for the life of the application, made on first use.
    static StudyWorkflowController& forProject(const QUuid& projectID);

    // -- Published properties --

    // The documents whose extraction is in flight.
    const std::set<QUuid>& extracting() const { return extracting_; }
    bool isExtracting(const QUuid& documentID) const { return extracting_.contains(documentID); }
    // Per document, the sentence of its last extraction failure; no entry from the start of an
    // extraction until it fails.
    const std::map<QUuid, QString>& documentError() const { return documentError_; }
    std::optional<QString> documentError(const QUuid& documentID) const;
    // Why the last discovery was refused; cleared only by a later discovery that is not.
    const std::optional<QString>& discoveryBlockReason() const { return discoveryBlockReason_; }
    // Per document, the table captions the last discovery that ran saw in its current study text
    // and could not read as tables; documents without such captions have no entry.
    const std::map<QUuid, std::vector<StudyArtifactDiscoverer::UnreadTable>>& unreadTables() const
    {
        return unreadTables_;
    }
    std::vector<StudyArtifactDiscoverer::UnreadTable> unreadTables(const QUuid& documentID) const;
    // The last Evidence Digest that succeeded; kept until another succeeds.
    const std::optional<StudySynthesisResult>& synthesisResult() const { return synthesisResult_; }
    // The sentence of the last Evidence Digest that failed.
    const std::optional<QString>& synthesisError() const { return synthesisError_; }
    // An Evidence Digest is running.
    bool synthesizing() const { return synthesizing_; }
    // The chosen evidence: at least one span, all different, by ascending page.
    const std::optional<SynthesisSelection>& selection() const { return selection_; }

    // The Evidence Digest's state, written only by the data workbench's digest run: at its start
    // setSynthesizing(true) and setSynthesisError(none); on success setSynthesisResult(result),
    // then setSynthesizing(false); on failure setSynthesisError(sentence), then
    // setSynthesizing(false). Each emits changed() when the value differs.
    void setSynthesizing(bool value);
    void setSynthesisResult(std::optional<StudySynthesisResult> value);
    void setSynthesisError(std::optional<QString> value);

    // -- Extraction and discovery --

    // Extracts the document's study text and stores it as its current version (unless the current
    // one was made from the same file by the same extraction version). Without an extractor the
    // study text extraction service does it, finding the file through the batch's bookmarks. The
    // id is in extracting() from the start to the end; a failure becomes the document's
    // documentError() entry and is not raised. Overlapping extractions of one document are
    // allowed: the first to end takes the id out of extracting(), the last decides the error. The
    // context must outlive the extraction; the controller may go away meanwhile.
    QCoro::Task<> extractStudyText(std::shared_ptr<DocumentEntity> document, StoreContext& context,
                                   Extractor extractor = {});

    // The ids of the project's accepted documents that have no current study text. A failing
    // document lookup counts as no documents, a failing text lookup as no current text. Runs two
    // store queries on each call and never fails.
    std::set<QUuid> documentsMissingStudyText(const ResearchProject& project, StoreContext& context) const;

    // Refreshes the table and figure candidates of the current study text of each of the project's
    // accepted documents (saving after each) and returns them, each document's in its own order.
    // Refused with StudyWorkflowError::extractionRequired, whose message also becomes
    // discoveryBlockReason(), while an accepted document lacks current study text ("Extract study
    // text for a.pdf, b.pdf before discovering tables and figures."); nothing is touched then.
    // Otherwise clears discoveryBlockReason(), passes on the store's and the refresh's errors, and
    // once every text is refreshed, tells in unreadTables() which table captions were not read.
    std::vector<std::shared_ptr<StudyArtifactCandidateEntity>>
    discoverTablesAndFigures(const std::shared_ptr<ResearchProject>& project, StoreContext& context);

    // -- The selection --

    // Whether the selection is of this artifact and holds this span (all three fields equal).
    bool isPageSelected(const PageTextSpan& span, const QUuid& artifactID) const;

    // Selects or deselects the span in the artifact's text. A selection of another artifact is
    // dropped first; the spans stay different and are sorted by page (stably); deselecting the
    // last span leaves no selection.
    void setPageSelected(bool selected, const PageTextSpan& span, const QUuid& artifactID);

    // The excerpts of the selection within one budget shared across its spans in page order: earlier
    // pages whole, the page that crosses the budget cut, later ones left out. Read from the stored
    // version the selection names, current or not. Empty without a selection, for a negative or
    // zero budget, or when the version is gone or cannot be read. Never fails.
    std::vector<EvidencePreview> evidencePreviews(StoreContext& context, std::int64_t maximumCharacters) const;

    // "Page 2: text" per excerpt, the text trimmed of white space and line breaks at both ends, the
    // blocks separated by one empty line; the empty text for none. The asynchronous form is the
    // Evidence Digest's offline step (EvidenceTextProducer).
    static QString formatPageTextBlocks(const std::vector<EvidencePreview>& previews);
    static QCoro::Task<QString> pageTextBlocks(std::vector<EvidencePreview> previews);

signals:
    // A published property changed.
    void changed();
    // The selection changed; changed() follows.
    void selectionChanged();

private:
    void beginExtraction(const QUuid& documentID);
    void endExtraction(const QUuid& documentID, std::optional<QString> failure);
    void setDiscoveryBlockReason(std::optional<QString> value);

    std::set<QUuid> extracting_;
    std::map<QUuid, QString> documentError_;
    std::optional<QString> discoveryBlockReason_;
    std::map<QUuid, std::vector<StudyArtifactDiscoverer::UnreadTable>> unreadTables_;
    std::optional<StudySynthesisResult> synthesisResult_;
    std::optional<QString> synthesisError_;
    bool synthesizing_ = false;
    std::optional<SynthesisSelection> selection_;
};

} // namespace quillbrae
