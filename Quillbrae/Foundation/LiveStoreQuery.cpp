#include "Foundation/LiveStoreQuery.h"

#include "Foundation/FailureDescription.h"
#include "Store/ObjectStoreError.h"

#include <QTimer>

#include <algorithm>
#include <iterator>

namespace quillbrae {

LiveStoreQueryBase::LiveStoreQueryBase(std::string entityTypeName, StoreChangeNotifier& changes, QObject* parent)
    : QObject(parent), entityTypeName_(std::move(entityTypeName))
{
    connect(&changes, &StoreChangeNotifier::rowsChanged, this, &LiveStoreQueryBase::noteSavedRows);
}

void LiveStoreQueryBase::noteSavedRows(const SavedRowChanges& changes)
{
    if (changes.entityTypeName.toStdString() != entityTypeName_)
        return;
    // A save deletes before it inserts, and a deleted row's key may come back for a new row: what
    // a key saw last counts.
    if (touched_) {
        for (const std::int64_t rowKey : changes.deleted) {
            touched_->insertedOrChanged.erase(rowKey);
            touched_->deleted.insert(rowKey);
        }
        for (const auto* rowKeys : {&changes.inserted, &changes.changed}) {
            for (const std::int64_t rowKey : *rowKeys) {
                touched_->deleted.erase(rowKey);
                touched_->insertedOrChanged.insert(rowKey);
            }
        }
    }
    // The signal comes from inside a save; fetching waits until the save has returned, and several
    // saves in a row cost one fetch.
    if (refreshScheduled_)
        return;
    refreshScheduled_ = true;
    QTimer::singleShot(0, this, &LiveStoreQueryBase::refreshTouched);
}

void LiveStoreQueryBase::setShown(const void* viewer, bool shown)
{
    (shown ? hiddenViewers_ : shownViewers_).erase(viewer);
    (shown ? shownViewers_ : hiddenViewers_).insert(viewer);
    if (!paused() && std::exchange(missedSaves_, false))
        refreshTouched();
}

void LiveStoreQueryBase::forget(const void* viewer)
{
    shownViewers_.erase(viewer);
    hiddenViewers_.erase(viewer);
    if (!paused() && std::exchange(missedSaves_, false))
        refreshTouched();
}

void LiveStoreQueryBase::refreshTouched()
{
    refreshScheduled_ = false;
    // The whole fetch that ends the reading sees every save made meanwhile.
    if (slicing_)
        return;
    if (paused()) {
        missedSaves_ = true;
        return;
    }
    if (!touched_) {
        refresh();
        return;
    }
    const TouchedRows touched = std::exchange(*touched_, {});
    try {
        fetch(&touched);
    } catch (const ObjectStoreError& failure) {
        touched_.reset();
        emit failed(localizedDescription(failure));
        return;
    }
    emit changed();
}

void LiveStoreQueryBase::refresh()
{
    touched_.reset();
    try {
        fetch(nullptr);
    } catch (const ObjectStoreError& failure) {
        emit failed(localizedDescription(failure));
        return;
    }
    touched_.emplace();
    emit changed();
}

void LiveStoreQueryBase::refreshInSlices(StoreContext& context, const EntityType& type)
{
    std::vector<std::int64_t> rowKeys;
    try {
        rowKeys = context.storedRowKeys(type);
    } catch (const ObjectStoreError&) {
        // The whole fetch tells what failed.
        rowKeys.clear();
    }
    if (rowKeys.size() <= kRowsPerSlice) {
        refresh();
        return;
    }
    // Rows that saves insert, change or delete meanwhile are noted, and fetched once the rows
    // read are put together.
    touched_.emplace();
    slicing_ = Slicing{&context, &type, std::move(rowKeys), 0, {}};
    slicing_->read.reserve(slicing_->rowKeys.size());
    QTimer::singleShot(0, this, &LiveStoreQueryBase::readNextSlice);
}

void LiveStoreQueryBase::readNextSlice()
{
    Slicing& slicing = *slicing_;
    if (slicing.nextRow == slicing.rowKeys.size()) {
        // The objects read are put together in a turn of their own, as a whole fetch would give
        // them; then what saves touched meanwhile is fetched again.
        slicedObjects_ = std::move(slicing.read);
        TouchedRows meanwhile = std::move(*touched_);
        slicing_.reset();
        refresh();
        if (touched_ && (!meanwhile.insertedOrChanged.empty() || !meanwhile.deleted.empty())) {
            *touched_ = std::move(meanwhile);
            if (!std::exchange(refreshScheduled_, true))
                QTimer::singleShot(0, this, &LiveStoreQueryBase::refreshTouched);
        }
        return;
    }
    const std::size_t begin = slicing.nextRow;
    const std::size_t end = std::min(slicing.rowKeys.size(), begin + kRowsPerSlice);
    try {
        std::ranges::move(slicing.context->fetchRows(*slicing.type,
                                                     {slicing.rowKeys.begin() + std::ptrdiff_t(begin),
                                                      slicing.rowKeys.begin() + std::ptrdiff_t(end)}),
                          std::back_inserter(slicing.read));
    } catch (const ObjectStoreError&) {
        // The whole fetch from the store tells what failed.
        slicing_.reset();
        refresh();
        return;
    }
    slicing.nextRow = end;
    QTimer::singleShot(0, this, &LiveStoreQueryBase::readNextSlice);
}

} // namespace quillbrae
