#include "Foundation/LiveStoreQuery.h"

#include "Foundation/FailureDescription.h"
#include "Store/ObjectStoreError.h"

#include <QTimer>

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

} // namespace quillbrae
