#pragma once

#include "Platform/RawValues.h"
#include "Platform/UUID.h"
#include "Workbench/ActionOperation.h"

#include <chrono>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace quillbrae {

class JSONReader;

enum class ActionOutcome { succeeded, failed, skipped };

template <>
struct RawValues<ActionOutcome> {
    static constexpr std::array<std::string_view, 3> names{"succeeded", "failed", "skipped"};
};

// The operation that would reverse a journaled one.
class InverseOperation {
public:
    InverseOperation(ActionOperation::Kind kind, std::optional<ActionDestination> destination)
        : kind_(kind), destination_(std::move(destination))
    {
    }

    ActionOperation::Kind kind() const { return kind_; }
    const std::optional<ActionDestination>& destination() const { return destination_; }

    nlohmann::ordered_json toJSON() const;
    static InverseOperation fromJSON(const JSONReader& reader);

    friend bool operator==(const InverseOperation&, const InverseOperation&);

private:
    ActionOperation::Kind kind_;
    std::optional<ActionDestination> destination_;
};

// What happened to one operation of a plan.
class ActionJournalEntry {
public:
    ActionJournalEntry(UUID id, UUID operationID, ActionOutcome outcome,
                       std::optional<std::string> observedBeforeSHA256, std::optional<std::string> observedAfterSHA256,
                       std::optional<InverseOperation> inverseOperation)
        : id_(id), operationID_(operationID), outcome_(outcome), observedBeforeSHA256_(std::move(observedBeforeSHA256)),
          observedAfterSHA256_(std::move(observedAfterSHA256)), inverseOperation_(std::move(inverseOperation))
    {
    }

    const UUID& id() const { return id_; }
    const UUID& operationID() const { return operationID_; }
    ActionOutcome outcome() const { return outcome_; }
    const std::optional<std::string>& observedBeforeSHA256() const { return observedBeforeSHA256_; }
    const std::optional<std::string>& observedAfterSHA256() const { return observedAfterSHA256_; }
    const std::optional<InverseOperation>& inverseOperation() const { return inverseOperation_; }

    nlohmann::ordered_json toJSON() const;
    static ActionJournalEntry fromJSON(const JSONReader& reader);

    friend bool operator==(const ActionJournalEntry&, const ActionJournalEntry&);

private:
    UUID id_;
    UUID operationID_;
    ActionOutcome outcome_;
    std::optional<std::string> observedBeforeSHA256_;
    std::optional<std::string> observedAfterSHA256_;
    std::optional<InverseOperation> inverseOperation_;
};

// The record of carrying out one action plan; it decides whether an operation may be undone.
class ActionJournal {
public:
    static constexpr std::int64_t currentSchemaVersion = 1;

    ActionJournal(std::int64_t schemaVersion, UUID id, UUID planID, std::chrono::system_clock::time_point startedAt,
                  std::optional<std::chrono::system_clock::time_point> completedAt,
                  std::vector<ActionJournalEntry> entries)
        : schemaVersion_(schemaVersion), id_(id), planID_(planID), startedAt_(startedAt), completedAt_(completedAt),
          entries_(std::move(entries))
    {
    }

    std::int64_t schemaVersion() const { return schemaVersion_; }
    const UUID& id() const { return id_; }
    const UUID& planID() const { return planID_; }
    std::chrono::system_clock::time_point startedAt() const { return startedAt_; }
    const std::optional<std::chrono::system_clock::time_point>& completedAt() const { return completedAt_; }
    const std::vector<ActionJournalEntry>& entries() const { return entries_; }

    // Throws the WorkbenchValidationError of the first rule the journal breaks;
    // `knownOperationIDs` are the operations of the plan the journal belongs to.
    void validate(const std::unordered_set<UUID>& knownOperationIDs) const;

    // True only when the first entry for the operation succeeded, recorded its inverse, and left
    // the content that `currentSHA256` names. Hashes are compared by their hexadecimal digits,
    // so letter case plays no part. Does not validate the journal first.
    bool canUndo(const UUID& operationID, std::string_view currentSHA256) const;

    nlohmann::ordered_json toJSON() const;
    static ActionJournal fromJSON(const JSONReader& reader);

    friend bool operator==(const ActionJournal&, const ActionJournal&);

private:
    std::int64_t schemaVersion_;
    UUID id_;
    UUID planID_;
    std::chrono::system_clock::time_point startedAt_;
    std::optional<std::chrono::system_clock::time_point> completedAt_;
    std::vector<ActionJournalEntry> entries_;
};

} // namespace quillbrae
