/*
 * Keeps one route review at a time. `load` files the current batch's item ids, chosen routes and
 * confirmation under its batch id, then restores the incoming batch's earlier review or seeds it
 * from its proposals. `setRoute` edits one choice and clears the confirmation, while the counting
 * methods and `confirm` judge the batch they are given against those choices. Each property is
 * written through `assignObserved` with its own change signal; the tests show a signal stays
 * silent when a value is unchanged.
 */
#include "Capture/CaptureRouteReviewModel.h"

#include "Capture/DropShelfIntakeWorker.h"
#include "Foundation/ObservedAssignment.h"

#include <algorithm>

namespace quillbrae {

CaptureRouteReviewModel::CaptureRouteReviewModel(QObject* parent) : QObject(parent)
{
}

void CaptureRouteReviewModel::load(const CaptureBatch& batch)
{
    // Reloading the loaded batch returns before anything is touched, so no signal fires. An empty
    // `batchID_` never equals an id, so the first load always proceeds.
    if (batchID_ == batch.id())
        return;
    // `confirmedBatchID_` is either none or the loaded id, so this comparison records whether the
    // batch being set aside was confirmed.
    if (batchID_)
        setAside_[*batchID_] = {loadedItemIDs_, chosenRoutes_, confirmedBatchID_ == batchID_};

    std::set<UUID> itemIDs;
    RouteChoices proposals;
    // With duplicate item ids, the set and `emplace` keep only the first item's proposal.
    for (const CaptureItem& item : batch.items()) {
        itemIDs.insert(item.id());
        proposals.emplace(item.id(), item.routing().route());
    }
    bool confirmed = false;
    // The earlier review is erased whether or not it matches. With mismatched items the batch
    // starts over from its proposals, unconfirmed.
    if (const auto earlier = setAside_.find(batch.id()); earlier != setAside_.end()) {
        // A batch id names one capture, so its items are the ones reviewed before; the check only
        // keeps a review from ever covering items it did not see.
        if (earlier->second.itemIDs == itemIDs) {
            proposals = earlier->second.chosenRoutes;
            confirmed = earlier->second.confirmed;
        }
        setAside_.erase(earlier);
    }

    assignObserved(*this, batchID_, std::optional<UUID>(batch.id()), &CaptureRouteReviewModel::batchIDChanged);
    assignObserved(*this, loadedItemIDs_, std::move(itemIDs), &CaptureRouteReviewModel::loadedItemIDsChanged);
    assignObserved(*this, chosenRoutes_, std::move(proposals), &CaptureRouteReviewModel::chosenRoutesChanged);
    // The confirmation comes back only when the set-aside review was confirmed and covered exactly
    // these items.
    assignObserved(*this, confirmedBatchID_, confirmed ? std::optional<UUID>(batch.id()) : std::nullopt,
                   &CaptureRouteReviewModel::confirmedBatchIDChanged);
}

WorkbenchRoute CaptureRouteReviewModel::route(const CaptureItem& item) const
{
    const auto chosen = chosenRoutes_.find(item.id());
    // An item with no choice falls back to its proposal, for example an item of a batch that is
    // not loaded.
    return chosen != chosenRoutes_.end() ? chosen->second : item.routing().route();
}

void CaptureRouteReviewModel::setRoute(WorkbenchRoute route, const UUID& itemID)
{
    // Choices for items outside the loaded batch are dropped without a signal, and the
    // confirmation is kept.
    if (!loadedItemIDs_.contains(itemID))
        return;
    chosenRoutes_[itemID] = route;
    // The signal goes out even when `route` equals the stored choice, and the confirmation is
    // withdrawn either way.
    emit chosenRoutesChanged();
    assignObserved(*this, confirmedBatchID_, std::optional<UUID>(), &CaptureRouteReviewModel::confirmedBatchIDChanged);
}

int CaptureRouteReviewModel::unresolvedCount(const CaptureBatch& batch) const
{
    return int(std::ranges::count_if(batch.items(), [this](const CaptureItem& item) {
        // In a batch proposing papers, data and inbox with no choices made, this gives 1.
        return !isReadFailedItem(item) && route(item) == WorkbenchRoute::inbox;
    }));
}

int CaptureRouteReviewModel::unreadableCount(const CaptureBatch& batch) const
{
    return int(std::ranges::count_if(batch.items(), isReadFailedItem));
}

int CaptureRouteReviewModel::changedCount(const CaptureBatch& batch) const
{
    // Compares against the proposal, not the previous choice, so choosing the proposal again
    // brings the count back down.
    return int(std::ranges::count_if(
        batch.items(), [this](const CaptureItem& item) { return route(item) != item.routing().route(); }));
}

bool CaptureRouteReviewModel::canConfirm(const CaptureBatch& batch) const
{
    // An empty batch fails on `0 < 0`, and so does a batch whose items all failed to read. The
    // `all_of` check fails when the given batch holds items the loaded review never saw.
    return batchID_ == batch.id() && unreadableCount(batch) < int(batch.items().size()) && unresolvedCount(batch) == 0
        && std::ranges::all_of(batch.items(),
                               [this](const CaptureItem& item) { return chosenRoutes_.contains(item.id()); });
}

void CaptureRouteReviewModel::confirm(const CaptureBatch& batch)
{
    // Confirming an already confirmed batch assigns the same id, which emits nothing.
    if (canConfirm(batch))
        assignObserved(*this, confirmedBatchID_, std::optional<UUID>(batch.id()),
                       &CaptureRouteReviewModel::confirmedBatchIDChanged);
}

bool CaptureRouteReviewModel::isConfirmed(const CaptureBatch& batch) const
{
    // False while nothing is confirmed, because an empty optional never equals an id.
    return confirmedBatchID_ == batch.id();
}

} // namespace quillbrae
