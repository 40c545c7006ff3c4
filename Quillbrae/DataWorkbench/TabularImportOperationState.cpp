/*
 * Keeps the current import's identifier and last phase together: begin sets both, advance replaces
 * the phase for the current identifier unless it would move back, finish clears both.
 */
#include "DataWorkbench/TabularImportOperationState.h"

namespace quillbrae {

std::optional<QUuid> TabularImportOperationState::begin()
{
    // A second begin while a run is current returns none and keeps that run.
    if (operationID_)
        return std::nullopt;
    operationID_ = QUuid::createUuid();
    progress_ = TabularImportProgress{TabularImportPhase::authorizing};
    return operationID_;
}

bool TabularImportOperationState::advance(TabularImportPhase phase, const QUuid& operationID)
{
    // Also false when no import is current, since an empty identifier never equals a given QUuid.
    if (operationID_ != operationID)
        return false;
    // Phases compare by declaration order: after parsing, reading is refused and parsing again is
    // stored.
    if (progress_ && phase < progress_->phase)
        return false;
    progress_ = TabularImportProgress{phase};
    return true;
}

bool TabularImportOperationState::finish(const QUuid& operationID)
{
    if (operationID_ != operationID)
        return false;
    operationID_.reset();
    progress_.reset();
    return true;
}

} // namespace quillbrae
