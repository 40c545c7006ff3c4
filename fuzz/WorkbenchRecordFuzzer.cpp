// The workbench's stored records, read and then validated as the workbench does before using
// them. The first byte picks the record.
#include "FuzzInput.h"
#include "Workbench/ActionJournal.h"
#include "Workbench/ActionPlan.h"
#include "Workbench/ArtifactRevision.h"
#include "Workbench/CaptureBatch.h"
#include "Workbench/RoutingProposal.h"
#include "Workbench/TalvikBundle.h"
#include "Workbench/WorkbenchValidationError.h"

#include <unordered_set>

namespace {

using namespace quillbrae;

// The one revision and operation the workbench knows of, so that plans and journals that name it
// get past the reference check to the rules behind it.
const std::unordered_set<UUID>& knownIDs()
{
    static const std::unordered_set<UUID> ids{*UUID::parse("00000000-0000-4000-8000-000000000001")};
    return ids;
}

template <JSONReadableRecord Record, typename Validate>
void readAndValidate(std::string_view bytes, Validate validate)
{
    if (const auto record = fuzz::readStoredRecord<Record>(bytes))
        validate(*record);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto selected = fuzz::selectReader(fuzz::inputText(data, size));
    if (!selected)
        return 0;
    const std::string_view bytes = selected->rest;
    try {
        switch (selected->selector % 6) {
        case 0:
            readAndValidate<CaptureBatch>(bytes, [](const CaptureBatch& batch) { batch.validate(); });
            break;
        case 1:
            readAndValidate<ArtifactRevision>(bytes, [](const ArtifactRevision& revision) { revision.validate(); });
            break;
        case 2:
            readAndValidate<ActionPlan>(bytes, [](const ActionPlan& plan) { plan.validate(knownIDs()); });
            break;
        case 3:
            readAndValidate<ActionJournal>(bytes, [](const ActionJournal& journal) {
                // canUndo does not validate first, so it meets journals as they were read.
                for (const ActionJournalEntry& entry : journal.entries())
                    journal.canUndo(entry.operationID(), entry.observedAfterSHA256().value_or(""));
                journal.validate(knownIDs());
            });
            break;
        case 4:
            readAndValidate<TalvikBundle>(bytes, [](const TalvikBundle& bundle) { bundle.validate(true); });
            break;
        case 5:
            fuzz::readStoredRecord<RoutingProposal>(bytes);
            break;
        }
    } catch (const WorkbenchValidationError&) {
    }
    return 0;
}
