#pragma once

#include "Workbench/CaptureBatch.h"

#include <QObject>

#include <map>
#include <optional>
#include <set>

namespace quillbrae {

// The route review of capture batches: for every item of the batch under review, the workspace the
// user chose beside the one its capture proposed, and whether the user confirmed that batch's
// routes. It writes nothing anywhere and hands nothing off: a confirmation exists only in memory.
//
// The app makes one for the life of the process and every Files & Media workspace shares it, so
// choices and confirmation live as long as the app runs, not only while a workspace shows them.
// They are kept per batch id: loading another batch sets the current review aside, and loading
// that batch again later brings its choices and confirmation back.
//
// Main thread only; each property signals only when its value actually changes, except that
// `setRoute` always announces `chosenRoutesChanged`.
class CaptureRouteReviewModel : public QObject {
    Q_OBJECT

public:
    using RouteChoices = std::map<UUID, WorkbenchRoute>;

    // Nothing loaded.
    explicit CaptureRouteReviewModel(QObject* parent = nullptr);

    // The batch under review.
    const std::optional<UUID>& batchID() const { return batchID_; }
    // The chosen workspace of every item of the loaded batch, and of nothing else.
    const RouteChoices& chosenRoutes() const { return chosenRoutes_; }
    // The batch whose routes are confirmed: none, or the loaded one.
    const std::optional<UUID>& confirmedBatchID() const { return confirmedBatchID_; }
    // The items of the loaded batch.
    const std::set<UUID>& loadedItemIDs() const { return loadedItemIDs_; }

    // Makes `batch` the one under review. Nothing changes when it is already loaded. Otherwise the
    // review of the loaded batch is set aside, and `batch` starts from what was chosen and
    // confirmed for it earlier in this run, or else from its proposals, unconfirmed.
    void load(const CaptureBatch& batch);
    // The chosen workspace, or the proposed one when none is chosen.
    WorkbenchRoute route(const CaptureItem& item) const;
    // Records the choice for an item of the loaded batch and withdraws the confirmation, even when
    // the item already had that route. An item outside the loaded batch changes nothing.
    void setRoute(WorkbenchRoute route, const UUID& itemID);

    // The batch's items whose route is `inbox`, by the routes above. An item that could not be read
    // (isReadFailedItem) is left out: it has nothing to route, and stays where it is.
    int unresolvedCount(const CaptureBatch& batch) const;
    // The batch's items whose route differs from their proposal.
    int changedCount(const CaptureBatch& batch) const;
    // The batch's items that could not be read.
    int unreadableCount(const CaptureBatch& batch) const;
    // The loaded batch, with an item that was read, none unresolved and each with a choice. Items
    // that could not be read never hold the others back.
    bool canConfirm(const CaptureBatch& batch) const;
    // Confirms the batch's routes when it can be confirmed; otherwise does nothing.
    void confirm(const CaptureBatch& batch);
    bool isConfirmed(const CaptureBatch& batch) const;

    // Whether a review of the batch was set aside, to come back when it is loaded again.
    bool holdsSetAsideReview(const UUID& batchID) const { return setAside_.contains(batchID); }

signals:
    void batchIDChanged();
    void chosenRoutesChanged();
    void confirmedBatchIDChanged();
    void loadedItemIDsChanged();

private:
    struct SetAsideReview {
        std::set<UUID> itemIDs;
        RouteChoices chosenRoutes;
        bool confirmed = false;
    };

    std::optional<UUID> batchID_;
    RouteChoices chosenRoutes_;
    std::optional<UUID> confirmedBatchID_;
    std::set<UUID> loadedItemIDs_;
    // The reviews of the batches loaded before, by batch id.
    std::map<UUID, SetAsideReview> setAside_;
};

} // namespace quillbrae
