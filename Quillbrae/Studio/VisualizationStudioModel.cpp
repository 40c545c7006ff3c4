/*
 * Drives the studio's non-widget state. openStudio loads the opened version's rows off the main
 * thread, and finishOpening then builds the state, from the saved visualization when there is one.
 * setActiveVersionID rebinds the dataset and state to another version's rows on the main thread.
 * Edits go through editState and editFilters, which apply the change and then announce changed().
 * saveVisualization first checks canSave, then chooses between update and new by comparing version
 * id and content hash, and on failure rolls the store back to a savepoint. Every failure goes
 * through report, which sets the alert text and announces messageChanged().
 */
#include "Studio/VisualizationStudioModel.h"

#include "Foundation/OffMainThread.h"
#include "Foundation/StoredEntityUUID.h"
#include "Store/StoreContext.h"
#include "Studio/VisualizationAsyncExportController.h"
#include "Studio/VisualizationPersistence.h"
#include "Studio/VisualizationStudioFailureDescription.h"

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>

namespace quillbrae {

namespace {

// Gives tr() under the VisualizationStudio context, for the notices and button titles below.
struct Texts {
    Q_DECLARE_TR_FUNCTIONS(VisualizationStudio)
};

// Both must match: a stored spec with the same version id but a different content hash counts as
// unbound, so saving creates a new visualization.
bool boundTo(const VisualizationSpec& stored, const UUID& datasetVersionID, const std::string& datasetContentHash)
{
    return stored.datasetVersionID == datasetVersionID && stored.datasetContentHash == datasetContentHash;
}

} // namespace

// activeVersionID_ starts at the opened version's id, so activeVersion() resolves to it until the
// picker changes it. inputs_.version is dereferenced here and so must be non-null. The export
// controller is parented to the model, so Qt deletes it with the model.
VisualizationStudioModel::VisualizationStudioModel(StoreContext& context, VisualizationStudioInputs inputs,
                                                   QObject* parent)
    : QObject(parent), context_(context), inputs_(std::move(inputs)),
      exportController_(new VisualizationAsyncExportController(this)), activeVersionID_(inputs_.version->id())
{
}

std::vector<TabularColumn> VisualizationStudioModel::columns() const
{
    return dataset_ ? dataset_->columns() : std::vector<TabularColumn>();
}

void VisualizationStudioModel::openStudio()
{
    // opening_ covers a load still in flight, and state_ covers an already opened studio.
    if (opening_ || state_)
        return;
    StoredDatasetRows stored;
    // The stored rows are read before opening_ is set, so a failure here leaves openStudio
    // callable again.
    try {
        stored = StoredDatasetRows::of(*inputs_.version);
    } catch (const std::exception& failure) {
        report(failure);
        return;
    }
    // The coroutine holds only a QPointer, so if the model is destroyed during the load, the
    // result or failure is dropped and the model is never touched.
    opening_ = true;
    // A large table takes seconds to parse and prove, which the window must not wait for.
    [](QPointer<VisualizationStudioModel> self, StoredDatasetRows stored) -> QCoro::Task<> {
        std::optional<TabularDataset> loaded;
        try {
            // The rows are moved into the work lambda, which carries them to the worker for the
            // parse.
            auto work = [stored = std::move(stored)] { return visualizationDataset(stored); };
            loaded = co_await offMainThread(std::move(work));
        } catch (const std::exception& failure) {
            // opening_ is cleared here only on failure; on success finishOpening clears it.
            if (self) {
                self->opening_ = false;
                self->report(failure);
            }
            co_return;
        }
        if (self)
            self->finishOpening(std::move(*loaded));
    }(QPointer(this), std::move(stored));
}

void VisualizationStudioModel::finishOpening(TabularDataset dataset)
{
    opening_ = false;
    dataset_ = std::move(dataset);
    // A version without a content hash gives an empty string, and the state is bound to that.
    datasetContentHash_ = inputs_.version->contentHash().value_or(QString()).toStdString();
    std::optional<VisualizationSpec> saved;
    if (inputs_.existing) {
        try {
            // If the saved spec fails to decode, the open is abandoned: dataset_ is reset and
            // state_ stays empty, so isReady() is false and openStudio can run again.
            saved = decodedSpecification(*inputs_.existing);
        } catch (const std::exception& failure) {
            dataset_.reset();
            report(failure);
            return;
        }
    }
    // saved is nullopt for a new visualization, so the state starts from the dataset alone.
    state_.emplace(*inputs_.version, *dataset_, saved);
    emit changed();
}

const DatasetVersionEntity& VisualizationStudioModel::activeVersion() const
{
    // Only availableVersions is searched, and an id not found there falls back to the opened
    // version. From the project page that list holds just the opened version, so the result is
    // always the opened version.
    const auto active = std::ranges::find(inputs_.availableVersions, activeVersionID_,
                                          [](const auto& version) { return version->id(); });
    return active == inputs_.availableVersions.end() ? *inputs_.version : **active;
}

std::shared_ptr<DatasetVersionEntity> VisualizationStudioModel::versionWithID(const UUID& id) const
{
    const auto hasID = [&](const std::shared_ptr<DatasetVersionEntity>& version) {
        // Compares through uuidOf, unlike activeVersion, which compares QUuid ids directly.
        return uuidOf(version->id()) == id;
    };
    if (hasID(inputs_.version))
        return inputs_.version;
    if (const auto available = std::ranges::find_if(inputs_.availableVersions, hasID);
        available != inputs_.availableVersions.end())
        return *available;
    // The last resort fetches every stored dataset version and scans them in order.
    const auto stored = context_.fetchAll<DatasetVersionEntity>();
    const auto found = std::ranges::find_if(stored, hasID);
    return found == stored.end() ? nullptr : *found;
}

void VisualizationStudioModel::setAppearance(const VisualizationRenderAppearance& appearance)
{
    // An equal appearance emits nothing, so listeners do not redraw for no change.
    if (appearance == appearance_)
        return;
    appearance_ = appearance;
    emit changed();
}

std::vector<std::shared_ptr<DatasetVersionEntity>> VisualizationStudioModel::datasetVersionOptions() const
{
    std::vector<std::shared_ptr<DatasetVersionEntity>> options = inputs_.availableVersions;
    // stable_sort keeps list order among equal numbers: numbers 3, 1, 3 give 1, 3, 3, with the two
    // 3s in their given order.
    std::ranges::stable_sort(options, {}, [](const auto& version) { return version->versionNumber(); });
    return options;
}

void VisualizationStudioModel::setActiveVersionID(const QUuid& id)
{
    // Re-picking the current version never reloads its rows.
    if (id == activeVersionID_)
        return;
    // The id is stored before rebinding, so a failed load leaves the new version picked and the
    // state bound to the old one. isStale() then reports true.
    activeVersionID_ = id;
    rebindToActiveVersion();
    emit changed();
}

void VisualizationStudioModel::rebindToActiveVersion()
{
    const DatasetVersionEntity& version = activeVersion();
    TabularDataset loaded;
    try {
        // Unlike openStudio, this parses the rows on the main thread.
        loaded = visualizationDataset(version);
    } catch (const std::exception& failure) {
        report(failure);
        return;
    }
    dataset_ = std::move(loaded);
    datasetContentHash_ = version.contentHash().value_or(QString()).toStdString();
    // An opened state is rebound so the user's edits carry over. One never built, as after a
    // failed open, is built fresh without a saved spec.
    if (state_)
        state_ = state_->rebound(version, *dataset_);
    else
        state_.emplace(version, *dataset_, std::nullopt);
}

std::optional<QString> VisualizationStudioModel::newerVersionNotice() const
{
    const auto& versions = inputs_.availableVersions;
    if (versions.empty())
        return std::nullopt;
    // The first of the highest number, in list order.
    const auto newest = std::ranges::max_element(versions, std::ranges::less{},
                                                 [](const auto& version) { return version->versionNumber(); });
    // Example: with numbers 2, 5, 5 and active version 5 there is no notice; with active version 2
    // the notice names 5.
    if ((*newest)->versionNumber() <= activeVersion().versionNumber())
        return std::nullopt;
    return Texts::tr("A newer accepted dataset version (%1) is available. Select it above to review and rebind as a "
                     "new visualization.")
        .arg(QString::number((*newest)->versionNumber()));
}

std::optional<QString> VisualizationStudioModel::datasetNotice() const
{
    if (!state_)
        return std::nullopt;
    // This is checked before the recommendations, so an empty dataset shows only the no-rows
    // notice.
    if (state_->rowCount == 0)
        return Texts::tr("This accepted dataset has no rows to visualize.");
    if (std::ranges::none_of(state_->recommendations, &VisualizationRecommendation::isCompatible))
        return Texts::tr("No curated preset matches these field types. Import a category with a numeric measure, two "
                         "numeric measures, two categories with a measure, explicit source and target fields, or a "
                         "hierarchy field.");
    return std::nullopt;
}

bool VisualizationStudioModel::isStale() const
{
    return state_ && state_->isStale(activeVersion());
}

void VisualizationStudioModel::editState(const std::function<void(VisualizationStudioState&)>& edit)
{
    if (!state_)
        return;
    // The edit works on a copy and is assigned only after it returns, so an edit that throws
    // leaves state_ unchanged and emits nothing.
    VisualizationStudioState edited = *state_;
    edit(edited);
    state_ = std::move(edited);
    emit changed();
}

void VisualizationStudioModel::editFilters(
    const std::function<void(VisualizationStudioState&, VisualizationFilterEditorState&,
                             const std::vector<TabularColumn>&)>& edit)
{
    if (!state_)
        return;
    VisualizationStudioState edited = *state_;
    // filterEditor_ is edited in place, and only the state goes through the copy. columns() is
    // empty before the studio opens.
    edit(edited, filterEditor_, columns());
    state_ = std::move(edited);
    emit changed();
}

QString VisualizationStudioModel::saveButtonTitle() const
{
    if (!inputs_.existing || !state_)
        return Texts::tr("Save Visualization");
    std::optional<VisualizationSpec> stored;
    try {
        // Decoded on every call, so the title follows each rebinding without any cache.
        stored = decodedSpecification(*inputs_.existing);
    } catch (const std::exception&) {
        // Such a visualization never opens; its data can only have changed since, and saving says why.
        return Texts::tr("Save Visualization");
    }
    // Compared with the state's current binding. After rebinding to another version, or to another
    // content hash, the title becomes "Save as New Visualization".
    if (boundTo(*stored, state_->datasetVersionID, state_->datasetContentHash))
        return Texts::tr("Update Visualization");
    return Texts::tr("Save as New Visualization");
}

bool VisualizationStudioModel::canSave() const
{
    // isStale() uses activeVersion(), so a picked version whose rows failed to load blocks saving.
    return state_ && !isStale() && !state_->aggregationWarning() && !filterEditor_.blocksSaving(columns());
}

void VisualizationStudioModel::saveVisualization()
{
    if (!canSave())
        return;
    // A failed store save rolls the whole context back itself; this drops what the step before it
    // may have left half written.
    const StoreContext::Savepoint before = context_.savepoint();
    try {
        // makeSpecification is inside the try, so its failure is reported like a store failure and
        // rolled back.
        const VisualizationSpec specification = state_->makeSpecification();
        // The same binding test as saveButtonTitle, applied to the spec being saved. If the saved
        // spec fails to decode, the exception goes to the catch, and neither update nor saveNew
        // runs.
        if (inputs_.existing
            && boundTo(decodedSpecification(*inputs_.existing), specification.datasetVersionID,
                       specification.datasetContentHash))
            VisualizationPersistence::update(*inputs_.existing, specification, context_);
        else
            VisualizationPersistence::saveNew(specification, inputs_.project, context_);
        context_.save();
    } catch (const std::exception& failure) {
        // Only the store is reverted; the studio state and the filter editor keep the user's
        // edits.
        context_.rollback(before);
        report(failure);
        return;
    }
    // saved() is emitted only after context_.save() has returned without throwing.
    emit saved();
}

void VisualizationStudioModel::dismissMessage()
{
    // Nothing is emitted when no message is shown.
    if (!message_)
        return;
    message_.reset();
    emit messageChanged();
}

void VisualizationStudioModel::report(const std::exception& failure)
{
    // A new failure replaces any earlier message instead of queueing behind it.
    message_ = studioFailureDescription(failure);
    emit messageChanged();
}

} // namespace quillbrae
