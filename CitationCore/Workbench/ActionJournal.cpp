/*
 * Checks, compares and serializes an action journal: each operation's outcome, the content hashes
 * observed before and after it, and the inverse that would reverse it. validate enforces the
 * schema version, unique identifiers, known operations and well-formed hashes on succeeded
 * entries, throwing on the first rule broken. canUndo decides for one operation by looking only at
 * its first entry and comparing normalized hashes, without validating first. JSON writing leaves
 * out absent optionals and spells enums as raw text, and reading passes the fields positionally to
 * the constructors.
 */
#include "Workbench/ActionJournal.h"

#include "Workbench/WorkbenchEquality.h"
#include "Workbench/WorkbenchJSON.h"
#include "Workbench/WorkbenchTextRules.h"
#include "Workbench/WorkbenchValidationError.h"

#include <algorithm>

namespace quillbrae {

void ActionJournal::validate(const std::unordered_set<UUID>& knownOperationIDs) const
{
    if (schemaVersion_ != currentSchemaVersion)
        throw WorkbenchValidationError::unsupportedSchemaVersion(schemaVersion_);

    // A set smaller than the entry count reveals a repeat without naming it. Both checks run
    // before any entry is examined, so a duplicate wins over an unknown operation.
    std::unordered_set<UUID> entryIDs;
    std::unordered_set<UUID> operationIDs;
    for (const auto& entry : entries_) {
        entryIDs.insert(entry.id());
        operationIDs.insert(entry.operationID());
    }
    // At most one entry per operation, and entries never share an identifier.
    if (entryIDs.size() != entries_.size() || operationIDs.size() != entries_.size())
        throw WorkbenchValidationError::duplicateIdentifier();

    // Only succeeded entries must carry two well-formed hashes; failed and skipped entries may
    // lack them or hold malformed text. The inverse operation is optional even on success.
    for (const auto& entry : entries_) {
        if (!knownOperationIDs.contains(entry.operationID()))
            throw WorkbenchValidationError::danglingReference(entry.operationID());
        if (entry.outcome() != ActionOutcome::succeeded)
            continue;
        const auto& before = entry.observedBeforeSHA256();
        const auto& after = entry.observedAfterSHA256();
        if (!before || !isSHA256Text(*before) || !after || !isSHA256Text(*after))
            throw WorkbenchValidationError::invalidJournalEntry(entry.id());
    }
}

bool ActionJournal::canUndo(const UUID& operationID, std::string_view currentSHA256) const
{
    // A current hash that does not normalize, including an empty one, means no undo.
    auto current = normalizedSHA256Text(currentSHA256);
    if (!current)
        return false;
    // find_if stops at the first entry for the operation, so any later entry for the same
    // operation is never consulted.
    auto entry = std::find_if(entries_.begin(), entries_.end(), [&](const ActionJournalEntry& candidate) {
        return candidate.operationID() == operationID;
    });
    if (entry == entries_.end())
        return false;
    if (entry->outcome() != ActionOutcome::succeeded || !entry->inverseOperation() || !entry->observedAfterSHA256())
        return false;
    // Both sides are normalized before comparison, so capitals and lower case, or fullwidth and
    // ASCII characters, compare equal according to the tests.
    return normalizedSHA256Text(*entry->observedAfterSHA256()) == current;
}

bool operator==(const ActionJournal& a, const ActionJournal& b)
{
    // Equality covers every field, including the completion time and the order of entries.
    return a.schemaVersion_ == b.schemaVersion_ && a.id_ == b.id_ && a.planID_ == b.planID_
        && a.startedAt_ == b.startedAt_ && a.completedAt_ == b.completedAt_ && a.entries_ == b.entries_;
}

bool operator==(const ActionJournalEntry& a, const ActionJournalEntry& b)
{
    return a.id_ == b.id_ && a.operationID_ == b.operationID_ && a.outcome_ == b.outcome_
        && sameText(a.observedBeforeSHA256_, b.observedBeforeSHA256_)
        && sameText(a.observedAfterSHA256_, b.observedAfterSHA256_) && a.inverseOperation_ == b.inverseOperation_;
}

bool operator==(const InverseOperation& a, const InverseOperation& b)
{
    return a.kind_ == b.kind_ && a.destination_ == b.destination_;
}

nlohmann::ordered_json ActionJournal::toJSON() const
{
    nlohmann::ordered_json json;
    json["schemaVersion"] = schemaVersion_;
    json["id"] = id_;
    json["planID"] = planID_;
    json["startedAt"] = startedAt_;
    // completedAt is written only when present, and fromJSON reads it back as optional.
    setIfPresent(json, "completedAt", completedAt_);
    json["entries"] = entries_;
    return json;
}

ActionJournal ActionJournal::fromJSON(const JSONReader& reader)
{
    // Reading does not validate, so a journal with another schema version loads here and is
    // rejected only by validate.
    return {reader.required<std::int64_t>("schemaVersion"),
            reader.required<UUID>("id"),
            reader.required<UUID>("planID"),
            reader.required<std::chrono::system_clock::time_point>("startedAt"),
            reader.optional<std::chrono::system_clock::time_point>("completedAt"),
            reader.required<std::vector<ActionJournalEntry>>("entries")};
}

nlohmann::ordered_json ActionJournalEntry::toJSON() const
{
    nlohmann::ordered_json json;
    json["id"] = id_;
    json["operationID"] = operationID_;
    // The outcome is stored as its raw name, and requiredRawValue reads it back.
    json["outcome"] = std::string(rawValue(outcome_));
    setIfPresent(json, "observedBeforeSHA256", observedBeforeSHA256_);
    setIfPresent(json, "observedAfterSHA256", observedAfterSHA256_);
    setIfPresent(json, "inverseOperation", inverseOperation_);
    return json;
}

ActionJournalEntry ActionJournalEntry::fromJSON(const JSONReader& reader)
{
    return {reader.required<UUID>("id"),
            reader.required<UUID>("operationID"),
            requiredRawValue<ActionOutcome>(reader, "outcome"),
            reader.optional<std::string>("observedBeforeSHA256"),
            reader.optional<std::string>("observedAfterSHA256"),
            reader.optional<InverseOperation>("inverseOperation")};
}

nlohmann::ordered_json InverseOperation::toJSON() const
{
    nlohmann::ordered_json json;
    json["kind"] = std::string(rawValue(kind_));
    setIfPresent(json, "destination", destination_);
    return json;
}

InverseOperation InverseOperation::fromJSON(const JSONReader& reader)
{
    return {requiredRawValue<ActionOperation::Kind>(reader, "kind"), reader.optional<ActionDestination>("destination")};
}

} // namespace quillbrae
