/*
 * Turns the table and figure candidates found in a document's extracted text into stored review
 * candidates, and carries out their review. upsertCandidates matches each discovered candidate to
 * a stored one by an identity tied to the text version, creates the rest and marks unmatched ones
 * not current. Table payloads are canonical JSON bytes: every edit checks the candidate is still
 * pending, decodes the payload, changes a header or cell and stores the table encoded again, while
 * restorePayload puts back raw bytes once they decode. Accepting writes a dataset version for
 * tables under a savepoint and gives the candidate its earlier review back if saving fails.
 */
#include "Study/StudyArtifactReviewService.h"

#include "Platform/JSONReader.h"
#include "Platform/NumberText.h"
#include "Platform/Text.h"
#include "ResearchEntities/AcceptedDatasetVersionWriter.h"
#include "ResearchEntities/DatasetEntity.h"
#include "Store/ObjectStoreError.h"
#include "Store/StoreContext.h"
#include "Study/StudyArtifactReviewError.h"
#include "Study/StudyArtifactService.h"
#include "Synthesis/StudyArtifactDiscoverer.h"
#include "Tabular/TabularDatasetError.h"

#include <QCoreApplication>
#include <QDateTime>

#include <algorithm>
#include <set>

namespace quillbrae {
namespace {

using ReviewError = StudyArtifactReviewError;

// Functions, not constants: a text is translated when it is shown, after the translator is installed.
QString invalidPayloadMessage()
{
    return QCoreApplication::translate("StudyArtifactReviewService", "The table payload is invalid.");
}

QString emptyHeaderMessage()
{
    return QCoreApplication::translate("StudyArtifactReviewService", "Header cannot be empty.");
}

QString duplicateHeaderMessage()
{
    return QCoreApplication::translate("StudyArtifactReviewService", "Header names must be unique.");
}

QString uuidText(const QUuid& id)
{
    // Upper-case with no braces, so the same id always yields the same text inside identities and
    // as the discoverer's document id.
    return id.toString(QUuid::WithoutBraces).toUpper();
}

// The identity under which a discovered candidate is stored: tied to the text version it was
// found in, so that a new extraction starts a fresh review.
QString storedIdentity(const StudyArtifactCandidate& discovered, const DocumentTextArtifactEntity& record)
{
    // Joining with '|' means a change in any part, such as a new version number, extractor hash or
    // discovery version, gives an identity no stored candidate has, so upsertCandidates creates a
    // fresh pending candidate instead of reusing the old review.
    return QStringList{QString::fromStdString(discovered.identity()),
                       uuidText(record.id()),
                       QString::number(record.versionNumber()),
                       record.extractorHash(),
                       record.extractionVersion(),
                       QString::fromUtf8(StudyArtifactReviewService::discoveryVersion)}
        .join('|');
}

std::shared_ptr<StudyArtifactCandidateEntity> newCandidate(const StudyArtifactCandidate& discovered,
                                                           const DocumentTextArtifactEntity& record,
                                                           const std::shared_ptr<ResearchProject>& project)
{
    // Only discovered tables carry a payload; figures are stored with none.
    std::optional<QByteArray> payload;
    if (discovered.table())
        payload = QByteArray::fromStdString(discovered.table()->canonicalBytes({}));
    const bool isFigure = discovered.kind() == StudyArtifactKind::figure;
    return std::make_shared<StudyArtifactCandidateEntity>(
        storedIdentity(discovered, record), project, record.documentID(), record.sourceHash(), discovered.pageNumber(),
        isFigure ? StudyArtifactCandidateKind::figure : StudyArtifactCandidateKind::table, record.id(),
        record.versionNumber(), record.extractorHash(), record.extractionVersion(),
        QString::fromUtf8(StudyArtifactReviewService::discoveryVersion), QString::fromStdString(discovered.label()),
        QString::fromStdString(discovered.caption()), discovered.confidence(),
        QString::fromStdString(discovered.method()), std::move(payload));
}

TabularDataset decodeTable(const QByteArray& bytes)
{
    try {
        // Both JSON read errors and table errors become invalidPayload; any other exception passes
        // through unchanged.
        const nlohmann::json value = parseJSONWithUniqueKeys(std::string_view(bytes.constData(), bytes.size()));
        return TabularDataset::fromJSON(JSONReader(value), {});
    } catch (const JSONReadError&) {
        throw ReviewError(ReviewError::Kind::invalidPayload);
    } catch (const TabularDatasetError&) {
        throw ReviewError(ReviewError::Kind::invalidPayload);
    }
}

// The one rule by which headers are the same but for letter case, for the validation of a whole
// table and for the check of a header being typed alike: trimmed, lower-cased without regard to
// any locale, then compared as canonically equivalent texts.
std::string headerKey(std::string_view header)
{
    return normalizedNFC(lowercased(trimmedWhitespaceAndNewlines(header)));
}

void requirePending(const StudyArtifactCandidateEntity& candidate)
{
    if (candidate.state() != StudyArtifactCandidateState::pending)
        throw ReviewError(ReviewError::Kind::notPending);
}

void storeTable(const TabularDataset& table, StudyArtifactCandidateEntity& candidate, StoreContext& context)
{
    // Stores the canonical encoding and saves at once, outside any save step, so each edit is
    // persisted on its own.
    candidate.setPayloadData(QByteArray::fromStdString(table.canonicalBytes({})));
    context.save();
}

std::optional<TabularValue> cellValue(const QString& text, TabularType type)
{
    const std::string typed = text.toStdString();
    // A text that is empty once trimmed becomes null for every column type, strings included; e.g.
    // "  " in an integer column stores null rather than failing.
    const std::string trimmed = trimmedWhitespaceAndNewlines(typed);
    if (trimmed.empty())
        return TabularValue::null();
    switch (type) {
    case TabularType::string:
        // Strings keep the untrimmed text as typed, while numbers and booleans are read from the
        // trimmed text.
        return TabularValue::string(typed);
    case TabularType::integer:
        if (const std::optional<std::int64_t> value = readDecimalInteger(trimmed))
            return TabularValue::integer(*value);
        return std::nullopt;
    case TabularType::double_:
        if (const std::optional<double> value = readCDouble(trimmed))
            return TabularValue::double_(*value);
        return std::nullopt;
    case TabularType::boolean: {
        // Matching ignores case: "Yes", "TRUE" and "1" all become true; anything else, such as
        // "y", yields none and the edit fails with invalidCell.
        const std::string word = lowercased(trimmed);
        if (word == "true" || word == "yes" || word == "1")
            return TabularValue::boolean(true);
        if (word == "false" || word == "no" || word == "0")
            return TabularValue::boolean(false);
        return std::nullopt;
    }
    }
    return std::nullopt;
}

bool isWithin(std::int64_t index, std::size_t count)
{
    // Negative indexes fail first, so the cast to unsigned never wraps: against 3 columns, -1 is
    // false, 2 is true, 3 is false.
    return index >= 0 && static_cast<std::uint64_t>(index) < count;
}

} // namespace

void StudyArtifactReviewService::saveContext(StoreContext& context)
{
    // Saves the context unchanged; it has the same shape as the save step that upsertCandidates
    // and accept call.
    context.save();
}

std::vector<std::shared_ptr<StudyArtifactCandidateEntity>>
StudyArtifactReviewService::upsertCandidates(const DocumentTextArtifactEntity& record,
                                             const std::shared_ptr<ResearchProject>& project, StoreContext& context,
                                             const SaveStep& save)
{
    // A record that is no longer current gets no candidates and changes nothing stored.
    if (!record.isCurrent())
        return {};
    const DocumentTextArtifact artifact = StudyArtifactService::decodeTextArtifact(record);
    const std::vector<StudyArtifactCandidate> discovered =
        StudyArtifactDiscoverer().discover(uuidText(record.documentID()).toStdString(), artifact, {});

    std::vector<std::shared_ptr<StudyArtifactCandidateEntity>> existing =
        context.fetchAll<StudyArtifactCandidateEntity>();
    // Keeps only stored candidates of this project and this document; candidates with no project
    // are left out of matching and so keep their current flag.
    std::erase_if(existing, [&](const auto& candidate) {
        return !candidate->project() || candidate->project()->id() != project->id()
            || candidate->documentID() != record.documentID();
    });

    // Each stored candidate stands for one discovered candidate at most, so two identical captions
    // keep two candidates with their own reviews.
    std::vector<bool> found(existing.size(), false);
    std::vector<std::shared_ptr<StudyArtifactCandidateEntity>> result;
    for (const StudyArtifactCandidate& candidate : discovered) {
        const QString identity = storedIdentity(candidate, record);
        // Finds the first stored candidate with the same identity that is not yet claimed. E.g.
        // two discovered captions with one identity and two stored matches pair off in order; a
        // third discovered copy gets a new candidate.
        std::size_t index = 0;
        while (index < existing.size() && (found[index] || existing[index]->identity() != identity))
            ++index;
        if (index < existing.size()) {
            found[index] = true;
            // A reused candidate keeps its review state and payload; only its current flag is set,
            // in case an earlier run cleared it.
            existing[index]->setIsCurrent(true);
            result.push_back(existing[index]);
        } else {
            auto created = newCandidate(candidate, record, project);
            context.insert(created);
            result.push_back(std::move(created));
        }
    }
    // Stored candidates that no discovered one claimed are marked not current, not deleted, so
    // their reviews stay in the store.
    for (std::size_t index = 0; index < existing.size(); ++index) {
        if (!found[index])
            existing[index]->setIsCurrent(false);
    }
    // Runs once, after all inserts and flag changes, so the whole reconciliation is saved together
    // through the caller's step.
    save(context);

    // Stable, so candidates on the same page with equal labels keep the discoverer's order.
    std::ranges::stable_sort(result, [](const auto& lhs, const auto& rhs) {
        if (lhs->pageNumber() != rhs->pageNumber())
            return lhs->pageNumber() < rhs->pageNumber();
        // UTF-8 bytes order as code points do: "Table 10" before "Table 2".
        return lhs->label().toStdString() < rhs->label().toStdString();
    });
    return result;
}

TabularDataset StudyArtifactReviewService::decodePayload(const StudyArtifactCandidateEntity& candidate)
{
    // Figures have no table, so decoding one is an invalidPayload error, just like a missing or
    // broken payload.
    if (candidate.kind() != StudyArtifactCandidateKind::table)
        throw ReviewError(ReviewError::Kind::invalidPayload);
    std::optional<QByteArray> payload;
    try {
        // Reading the payload can fail in the store; that failure is reported as invalidPayload
        // too.
        payload = candidate.payloadData();
    } catch (const ObjectStoreError&) {
        throw ReviewError(ReviewError::Kind::invalidPayload);
    }
    if (!payload)
        throw ReviewError(ReviewError::Kind::invalidPayload);
    return decodeTable(*payload);
}

std::vector<StudyArtifactValidationIssue>
StudyArtifactReviewService::validationIssues(const StudyArtifactCandidateEntity& candidate)
{
    TabularDataset table;
    try {
        table = decodePayload(candidate);
    } catch (const StudyArtifactReviewError&) {
        // An undecodable payload yields exactly one issue, with no row and column 0, so accept
        // sees a non-empty list and refuses.
        return {{.row = std::nullopt, .column = 0, .message = invalidPayloadMessage()}};
    }
    // A table that decodes keeps its own rules (headers not blank and exactly unique, every cell
    // fitting its column), so what is left to find is headers equal but for letter case.
    std::vector<StudyArtifactValidationIssue> issues;
    std::set<std::string> seen;
    const auto& columns = table.columns();
    for (std::size_t index = 0; index < columns.size(); ++index) {
        // The first column with a key is kept and each later one is reported: headers "Dose",
        // "DOSE " and "dose" give issues at columns 1 and 2.
        if (!seen.insert(headerKey(columns[index].name)).second)
            issues.push_back({std::nullopt, static_cast<std::int64_t>(index), duplicateHeaderMessage()});
    }
    return issues;
}

QString StudyArtifactReviewService::summary(const StudyArtifactCandidateEntity& candidate)
{
    const std::int64_t page = candidate.pageNumber();
    TabularDataset table;
    try {
        table = decodePayload(candidate);
    } catch (const StudyArtifactReviewError&) {
        // A payload that does not decode still gets a summary, naming only the page.
        return QCoreApplication::translate("StudyArtifactReviewService", "Invalid table · source page %1").arg(page);
    }
    const int rows = int(table.rowCount());
    const int columns = int(table.columns().size());
    // The singular is its own sentence so English reads right with no translator installed.
    if (rows == 1)
        return QCoreApplication::translate("StudyArtifactReviewService", "1 row, %1 columns · source page %2")
            .arg(columns)
            .arg(page);
    // With %n the translator can choose the plural form from rows; with none installed, 0 rows
    // reads "0 rows".
    return QCoreApplication::translate("StudyArtifactReviewService", "%n rows, %1 columns · source page %2", nullptr,
                                       rows)
        .arg(columns)
        .arg(page);
}

std::shared_ptr<DatasetVersionEntity> StudyArtifactReviewService::accept(StudyArtifactCandidateEntity& candidate,
                                                                         StoreContext& context, const SaveStep& save)
{
    // Checks run in order: pending state, then validation issues for tables, then the project,
    // then decoding; each failure throws before anything is changed.
    requirePending(candidate);
    const bool isFigure = candidate.kind() == StudyArtifactCandidateKind::figure;
    if (candidate.kind() == StudyArtifactCandidateKind::table && !validationIssues(candidate).empty())
        throw ReviewError(ReviewError::Kind::invalidReview);
    std::optional<TabularDataset> table;
    if (!isFigure) {
        if (!candidate.project())
            throw ReviewError(ReviewError::Kind::missingProject);
        table = decodePayload(candidate);
    }

    // The savepoint and the three review fields are captured before any write, so a failure can
    // undo both the store and the in-memory candidate.
    const StoreContext::Savepoint savepoint = context.savepoint();
    const QString state = candidate.state();
    const std::optional<QDateTime> reviewedAt = candidate.reviewedAt();
    const std::optional<QUuid> acceptedDatasetVersionID = candidate.acceptedDatasetVersionID();
    try {
        std::shared_ptr<DatasetVersionEntity> version;
        if (table) {
            // The dataset is named by the caption, or by the label when the caption is empty; a
            // label "Table 2" on page 5 gives the source name "Table 2, page 5".
            const QString name = candidate.caption().isEmpty() ? candidate.label() : candidate.caption();
            const QString sourceName =
                candidate.label() + QStringLiteral(", page ") + QString::number(candidate.pageNumber());
            // Written without its own save, so the new version and the candidate's accepted state
            // are committed by the single save step that follows.
            version =
                AcceptedDatasetVersionWriter::persistAcceptedVersion(*table,
                                                                     {.name = name,
                                                                      .sourceName = sourceName,
                                                                      .format = DatasetVersionFormat::extractedTable,
                                                                      .origin = DatasetOrigin::extractedTable},
                                                                     candidate.project(), /*save=*/false, context);
        }
        // Figures are accepted with no dataset version id, and the method returns null for them.
        candidate.accept(version ? std::optional<QUuid>(version->id()) : std::nullopt);
        save(context);
        return version;
    } catch (...) {
        // A save that fails rolls the whole context back and ends the savepoint; the candidate
        // then gets its earlier review back by hand.
        context.rollback(savepoint);
        candidate.setState(state);
        candidate.setReviewedAt(reviewedAt);
        candidate.setAcceptedDatasetVersionID(acceptedDatasetVersionID);
        throw;
    }
}

void StudyArtifactReviewService::reject(StudyArtifactCandidateEntity& candidate, StoreContext& context)
{
    // A false return from the candidate is treated as not pending, and nothing is saved then.
    if (!candidate.reject())
        throw ReviewError(ReviewError::Kind::notPending);
    context.save();
}

std::optional<StudyArtifactValidationIssue>
StudyArtifactReviewService::headerValidationMessage(const QString& header, std::int64_t column,
                                                    const StudyArtifactCandidateEntity& candidate)
{
    const auto issue = [column](const QString& message) {
        return StudyArtifactValidationIssue{.row = std::nullopt, .column = column, .message = message};
    };
    const std::string proposed = header.toStdString();
    // Blankness is checked before decoding, so a blank header is reported even when the payload is
    // broken.
    if (trimmedWhitespaceAndNewlines(proposed).empty())
        return issue(emptyHeaderMessage());
    TabularDataset table;
    try {
        table = decodePayload(candidate);
    } catch (const StudyArtifactReviewError&) {
        return issue(invalidPayloadMessage());
    }
    const std::string key = headerKey(proposed);
    const auto& columns = table.columns();
    for (std::size_t index = 0; index < columns.size(); ++index) {
        // The edited column itself is skipped, so changing only the case of a header ("dose" to
        // "Dose") raises no issue; a column index outside the table compares against every column.
        if (static_cast<std::int64_t>(index) != column && headerKey(columns[index].name) == key)
            return issue(duplicateHeaderMessage());
    }
    return std::nullopt;
}

void StudyArtifactReviewService::updateHeader(const QString& header, std::int64_t column,
                                              StudyArtifactCandidateEntity& candidate, StoreContext& context)
{
    requirePending(candidate);
    const TabularDataset table = decodePayload(candidate);
    // The column is checked against the stored table after decoding: -1, or an index equal to the
    // column count, throws invalidColumn.
    if (!isWithin(column, table.columns().size()))
        throw ReviewError(ReviewError::Kind::invalidColumn);
    std::vector<TabularColumn> columns = table.columns();
    // The stored name is trimmed, the same way headerValidationMessage trims for its blank check.
    columns[static_cast<std::size_t>(column)].name = trimmedWhitespaceAndNewlines(header.toStdString());
    // The table is rebuilt from the edited columns and the unchanged rows, then encoded
    // canonically by storeTable.
    storeTable(TabularDataset(std::move(columns), table.rows(), {}), candidate, context);
}

void StudyArtifactReviewService::updateCell(const QString& text, std::int64_t row, std::int64_t column,
                                            StudyArtifactCandidateEntity& candidate, StoreContext& context)
{
    requirePending(candidate);
    const TabularDataset table = decodePayload(candidate);
    // Both indexes must lie inside the table; an out-of-range row or column and an unreadable text
    // both give invalidCell.
    if (!isWithin(row, table.rowCount()) || !isWithin(column, table.columns().size()))
        throw ReviewError(ReviewError::Kind::invalidCell);
    std::optional<TabularValue> value = cellValue(text, table.columns()[static_cast<std::size_t>(column)].type);
    if (!value)
        throw ReviewError(ReviewError::Kind::invalidCell);
    std::vector<TabularRow> rows = table.rows();
    rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = std::move(*value);
    storeTable(TabularDataset(table.columns(), std::move(rows), {}), candidate, context);
}

void StudyArtifactReviewService::restorePayload(const QByteArray& snapshot, StudyArtifactCandidateEntity& candidate,
                                                StoreContext& context)
{
    requirePending(candidate);
    // Decoded only as a check; the result is dropped, and a snapshot that is no valid table throws
    // invalidPayload before the candidate changes.
    decodeTable(snapshot);
    // The snapshot's bytes are stored as given, not encoded again.
    candidate.setPayloadData(snapshot);
    context.save();
}

} // namespace quillbrae
