#pragma once

#include "DataWorkbench/TabularImportPhase.h"

#include <QUuid>

#include <optional>

namespace quillbrae {

// The last phase an import reported.
struct TabularImportProgress {
    TabularImportPhase phase;

    friend bool operator==(const TabularImportProgress&, const TabularImportProgress&) = default;
};

// The workbench's record of the import in flight: which run is current and the phase it last
// showed. Reports of a run that is no longer current, and reports that would move the phase back,
// change nothing, so late deliveries from another thread need no ordering of their own. A plain
// value of the main thread.
class TabularImportOperationState {
public:
    // A new identifier, with the phase `authorizing`, when no import is current; none, and no
    // change, while one is.
    std::optional<QUuid> begin();

    // Stores the phase when the identifier is the current one and the phase is not earlier than
    // the stored one (an equal phase is stored again). True when it was stored.
    bool advance(TabularImportPhase phase, const QUuid& operationID);

    // Clears both fields when the identifier is the current one. True when it was.
    bool finish(const QUuid& operationID);

    const std::optional<QUuid>& operationID() const { return operationID_; }
    const std::optional<TabularImportProgress>& progress() const { return progress_; }

    friend bool operator==(const TabularImportOperationState&, const TabularImportOperationState&) = default;

private:
    // Both present while an import is current, both absent otherwise.
    std::optional<QUuid> operationID_;
    std::optional<TabularImportProgress> progress_;
};

} // namespace quillbrae
