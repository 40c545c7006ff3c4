#pragma once

#include "Platform/UUID.h"
#include "Workbench/ActionOperation.h"

#include <chrono>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <unordered_set>
#include <vector>

namespace quillbrae {

class JSONReader;

// The reviewable description of the file operations intended for captured artifacts. Nothing in
// the system carries a plan out; it is defined and validated only.
class ActionPlan {
public:
    static constexpr std::int64_t currentSchemaVersion = 1;

    ActionPlan(std::int64_t schemaVersion, UUID id, std::optional<UUID> captureBatchID,
               std::chrono::system_clock::time_point createdAt, std::vector<ActionOperation> operations)
        : schemaVersion_(schemaVersion), id_(id), captureBatchID_(captureBatchID), createdAt_(createdAt),
          operations_(std::move(operations))
    {
    }

    std::int64_t schemaVersion() const { return schemaVersion_; }
    const UUID& id() const { return id_; }
    const std::optional<UUID>& captureBatchID() const { return captureBatchID_; }
    std::chrono::system_clock::time_point createdAt() const { return createdAt_; }
    const std::vector<ActionOperation>& operations() const { return operations_; }

    // Throws the WorkbenchValidationError of the first rule the plan breaks; `knownRevisionIDs`
    // are the artifact revisions its operations may read.
    void validate(const std::unordered_set<UUID>& knownRevisionIDs) const;

    nlohmann::ordered_json toJSON() const;
    static ActionPlan fromJSON(const JSONReader& reader);

    friend bool operator==(const ActionPlan&, const ActionPlan&);

private:
    std::int64_t schemaVersion_;
    UUID id_;
    std::optional<UUID> captureBatchID_;
    std::chrono::system_clock::time_point createdAt_;
    std::vector<ActionOperation> operations_;
};

} // namespace quillbrae
