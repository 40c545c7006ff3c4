#pragma once

#include "ResearchEntities/DatasetVersionEntity.h"
#include "ResearchEntities/DocumentTextArtifactEntity.h"
#include "ResearchEntities/ResearchProject.h"
#include "ResearchEntities/StudyArtifactCandidateEntity.h"
#include "Study/StudyArtifactValidationIssue.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace quillbrae {

class StoreContext;
class TabularDataset;

// The table and figure candidates found in a document's current study text, kept as stored
// records and carried through their review: pending, then accepted (a table becoming a dataset
// version of its project) or rejected, once. A pending table's grid can be edited cell by cell and
// header by header. Every operation runs on the main thread with the caller's store context and
// keeps no state of its own.
class StudyArtifactReviewService {
public:
    // How a refresh or an acceptance commits its changes; the standard step saves the context.
    using SaveStep = std::function<void(StoreContext&)>;
    static void saveContext(StoreContext& context);

    // The discovery rules that made the stored identities; part of each identity.
    static constexpr std::string_view discoveryVersion = "caption-grid-v2";

    // The candidates that discovery finds in the version's text, for the project: stored ones that
    // are found again (matched by their stored identity, each at most once) are marked current and
    // keep their review; the others are inserted pending. Stored candidates of the document and
    // project that are not found again are marked not current. Sorted by page, then label in
    // code-point order. Empty, changing nothing, for a version that is no longer current. Throws
    // the errors of reading the version back, ObjectStoreError, the table encoding errors and
    // whatever the save step throws.
    static std::vector<std::shared_ptr<StudyArtifactCandidateEntity>>
    upsertCandidates(const DocumentTextArtifactEntity& record, const std::shared_ptr<ResearchProject>& project,
                     StoreContext& context, const SaveStep& save = saveContext);

    // The grid of a table candidate. Throws StudyArtifactReviewError(invalidPayload) for a
    // figure, a missing payload or one that is no valid table, whatever the reason.
    static TabularDataset decodePayload(const StudyArtifactCandidateEntity& candidate);

    // Column by column: an empty header, a header equal to an earlier one but for letter case, then
    // each cell that does not fit the column's type. A payload that is no table gives the one
    // issue "The table payload is invalid.". Never fails.
    static std::vector<StudyArtifactValidationIssue> validationIssues(const StudyArtifactCandidateEntity& candidate);

    // "3 rows, 4 columns · source page 2", or "Invalid table · source page 2" when the payload is no
    // table (for every figure, too). Never fails.
    static QString summary(const StudyArtifactCandidateEntity& candidate);

    // Accepts a pending candidate: a figure is only marked; a table without validation issues is
    // written as an accepted dataset version of its project, named by its caption (its label when
    // the caption is empty), and that version is returned. Runs in a savepoint of the context: when
    // the writer or the save step fails, what the acceptance changed is discarded, the candidate
    // is pending as before, and work pending before it stays. Throws StudyArtifactReviewError
    // (notPending, invalidReview, missingProject, invalidPayload) before changing anything, and
    // passes on the failures of the writer and the save step.
    static std::shared_ptr<DatasetVersionEntity> accept(StudyArtifactCandidateEntity& candidate, StoreContext& context,
                                                        const SaveStep& save = saveContext);

    // Rejects a pending candidate and saves. Throws StudyArtifactReviewError(notPending) and the
    // store's errors; after a failed save the change stays in the context.
    static void reject(StudyArtifactCandidateEntity& candidate, StoreContext& context);

    // The issue a proposed header would raise in the column: empty, the payload invalid, or equal
    // to another column's header but for letter case, by the same rule as validationIssues. The
    // column is not checked against the table's size. Never fails.
    static std::optional<StudyArtifactValidationIssue>
    headerValidationMessage(const QString& header, std::int64_t column, const StudyArtifactCandidateEntity& candidate);

    // Renames a column of a pending table to the header trimmed of white space and line breaks,
    // then stores the grid in canonical form and saves. Throws StudyArtifactReviewError
    // (notPending, invalidPayload, invalidColumn), TabularDatasetError for a name the table refuses
    // (empty, or equal to another exactly) and the store's errors; nothing is written before the
    // checks pass, and after a failed save the new payload stays in the context.
    static void updateHeader(const QString& header, std::int64_t column, StudyArtifactCandidateEntity& candidate,
                             StoreContext& context);

    // Replaces a cell of a pending table with the text read as the column's type (blank: null;
    // string: the text as typed; integer: an optional sign and ASCII digits; double: the C
    // library's reading in the C locale; boolean: true/yes/1 or false/no/0 in any letter case),
    // then stores the grid in canonical form and saves. Throws StudyArtifactReviewError
    // (notPending, invalidPayload, invalidCell), TabularDatasetError for a value the table refuses
    // (a number that is not finite) and the store's errors.
    static void updateCell(const QString& text, std::int64_t row, std::int64_t column,
                           StudyArtifactCandidateEntity& candidate, StoreContext& context);

    // Puts an earlier payload of a pending table back, byte for byte, and saves. Throws
    // StudyArtifactReviewError (notPending, invalidPayload for a snapshot that is no valid table)
    // and the store's errors.
    static void restorePayload(const QByteArray& snapshot, StudyArtifactCandidateEntity& candidate,
                               StoreContext& context);
};

} // namespace quillbrae
