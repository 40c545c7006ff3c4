#pragma once

#include "Store/StoreChangeNotifier.h"
#include "Store/StoreContext.h"

#include <QObject>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace quillbrae {

// What every live query shares: it listens to the store's change signal and fetches again, once,
// after the saves that touched its entity type, when the main thread is next free. Main thread
// only.
class LiveStoreQueryBase : public QObject {
    Q_OBJECT

public:
    LiveStoreQueryBase(std::string entityTypeName, StoreChangeNotifier& changes, QObject* parent);

    // What shows the objects says whether it is shown. While each that said so is hidden, saves
    // only note the rows they touched; the first to show again has them fetched at once, so that
    // it shows the objects as they are. `viewer` only identifies; forget() it before it goes.
    void setShown(const void* viewer, bool shown);
    void forget(const void* viewer);

    // The first fetch of a large table is being read a slice at a time (startInSlices); until it
    // has been, the query holds no objects.
    bool isLoading() const { return slicing_.has_value(); }
    // The most stored rows read in one turn of the event loop by a first fetch in slices.
    static constexpr std::size_t kRowsPerSlice = 250;

signals:
    // The objects were fetched again.
    void changed();
    // Fetching failed; the objects are those of the last fetch that succeeded. `message` is the
    // sentence for the user.
    void failed(const QString& message);

protected:
    // The rows that the saves since the last fetch touched, by row key.
    struct TouchedRows {
        std::unordered_set<std::int64_t> insertedOrChanged;
        std::unordered_set<std::int64_t> deleted;
    };

    // Fetches and keeps the objects; throws what the fetch throws. `touched` is null when every
    // row is to be fetched: the first time, and after a fetch that failed.
    virtual void fetch(const TouchedRows* touched) = 0;
    // Fetches every row now, announcing the outcome.
    void refresh();
    // The same for a table of at most one slice; a larger one is read a slice of rows per turn of
    // the event loop, and every row fetched in a turn of its own once the context holds them all,
    // so that the window answers while thousands of rows are read. Saves meanwhile are seen by
    // that last fetch.
    void refreshInSlices(StoreContext& context, const EntityType& type);
    // The stored objects a reading in slices has just read, taken once by the whole fetch that
    // ends it, in place of the store's rows; none otherwise.
    std::optional<std::vector<std::shared_ptr<PersistentObject>>> takeSlicedObjects()
    {
        return std::exchange(slicedObjects_, std::nullopt);
    }

private:
    void noteSavedRows(const SavedRowChanges& changes);
    void refreshTouched();
    void readNextSlice();

    // A first fetch being read in slices: the rows, and the objects read so far, held so that the
    // context keeps them until the whole fetch lists them.
    struct Slicing {
        StoreContext* context;
        const EntityType* type;
        std::vector<std::int64_t> rowKeys;
        std::size_t nextRow = 0;
        std::vector<std::shared_ptr<PersistentObject>> read;
    };
    std::optional<Slicing> slicing_;
    std::optional<std::vector<std::shared_ptr<PersistentObject>>> slicedObjects_;

    std::string entityTypeName_;
    // Absent when the next fetch has to read every row.
    std::optional<TouchedRows> touched_;
    bool refreshScheduled_ = false;
    bool paused() const { return shownViewers_.empty() && !hiddenViewers_.empty(); }

    std::unordered_set<const void*> shownViewers_;
    std::unordered_set<const void*> hiddenViewers_;
    // Saves came while paused.
    bool missedSaves_ = false;
};

// Every stored object of one entity type, with no filter, in one order, kept fresh after each save
// that touches the type. Ties keep the store's order. The context and the notifier must outlive the
// query.
//
// After a save only what it touched is fetched and placed again: the objects of the rows it
// inserted or changed, and those the context holds with unsaved work, the way they stand at that
// moment, as a whole fetch would give them. The list comes out the same as the whole fetch's.
template <class T>
class LiveStoreQuery final : public LiveStoreQueryBase {
public:
    using Order = std::function<bool(const T&, const T&)>;

    // Empty until start(), so that the owner can connect to the signals first.
    LiveStoreQuery(StoreContext& context, StoreChangeNotifier& changes, Order order, QObject* parent = nullptr)
        : LiveStoreQueryBase(T::mapping().name, changes, parent), context_(context), order_(std::move(order))
    {
    }

    const std::vector<std::shared_ptr<T>>& objects() const { return objects_; }
    // The objects the last fetch read again because a save touched their rows (or they had unsaved
    // work); none when it read every row.
    const std::optional<std::unordered_set<const T*>>& lastTouched() const { return lastTouched_; }

    // The first fetch; later ones follow the saves.
    void start() { refresh(); }
    // The first fetch, a slice of rows per turn of the event loop for a large table; changed()
    // tells when the objects are there.
    void startInSlices() { refreshInSlices(context_, T::mapping()); }

private:
    // An object with its place in the store's order, which breaks the ties of `order_`.
    struct Placed {
        std::shared_ptr<T> object;
        std::int64_t place;
    };

    bool before(const Placed& left, const Placed& right) const
    {
        if (order_(*left.object, *right.object))
            return true;
        if (order_(*right.object, *left.object))
            return false;
        return left.place < right.place;
    }

    std::vector<Placed> placed(std::vector<std::shared_ptr<T>> objects) const
    {
        std::vector<Placed> result;
        result.reserve(objects.size());
        for (auto& object : objects) {
            const std::int64_t place = context_.listingPlace(*object);
            result.push_back({std::move(object), place});
        }
        return result;
    }

    void fetch(const TouchedRows* touched) override
    {
        std::vector<Placed> fresh;
        if (!touched) {
            fresh = placed(everyObject());
            objects_.clear();
            lastTouched_.reset();
        } else {
            fresh = placed(touchedObjects(*touched));
            lastTouched_.emplace();
            for (const Placed& entry : fresh)
                lastTouched_->insert(entry.object.get());
        }
        std::ranges::sort(fresh, [this](const Placed& left, const Placed& right) { return before(left, right); });

        // The objects not touched keep their relative order; the touched ones are merged in.
        std::unordered_set<const T*> replaced;
        for (const Placed& entry : fresh)
            replaced.insert(entry.object.get());
        std::vector<std::shared_ptr<T>> merged;
        merged.reserve(objects_.size() + fresh.size());
        auto next = fresh.begin();
        for (auto& object : objects_) {
            if (replaced.contains(object.get()) || !context_.lists(*object)
                || (touched && touched->deleted.contains(context_.listingPlace(*object))))
                continue;
            const std::int64_t place = context_.listingPlace(*object);
            const Placed kept{std::move(object), place};
            for (; next != fresh.end() && before(*next, kept); ++next)
                merged.push_back(next->object);
            merged.push_back(kept.object);
        }
        for (; next != fresh.end(); ++next)
            merged.push_back(next->object);
        objects_ = std::move(merged);
        pendingAtFetch_ = context_.pendingObjects(T::mapping());
    }

    // What fetchAll gives: from the objects just read in slices when there are, as they stand now.
    std::vector<std::shared_ptr<T>> everyObject()
    {
        std::optional<std::vector<std::shared_ptr<PersistentObject>>> read = takeSlicedObjects();
        if (!read)
            return context_.fetchAll<T>();
        // Objects deleted since they were read are left out; those not saved yet come after them.
        for (auto& object : context_.pendingObjects(T::mapping()))
            read->push_back(std::move(object));
        std::unordered_set<const PersistentObject*> seen;
        std::vector<std::shared_ptr<T>> result;
        result.reserve(read->size());
        for (auto& object : *read) {
            if (context_.lists(*object) && seen.insert(object.get()).second)
                result.push_back(std::static_pointer_cast<T>(std::move(object)));
        }
        return result;
    }

    // The objects whose place may have moved since the last fetch, as they stand now.
    std::vector<std::shared_ptr<T>> touchedObjects(const TouchedRows& touched)
    {
        const std::vector<std::int64_t> rowKeys(touched.insertedOrChanged.begin(), touched.insertedOrChanged.end());
        std::vector<std::shared_ptr<PersistentObject>> candidates = context_.fetchRows(T::mapping(), rowKeys);
        // Work not saved then may have been rolled back since, and work not saved now counts as
        // the whole fetch would count it.
        for (auto& object : pendingAtFetch_)
            candidates.push_back(std::move(object));
        for (auto& object : context_.pendingObjects(T::mapping()))
            candidates.push_back(std::move(object));
        std::unordered_set<const PersistentObject*> seen;
        std::vector<std::shared_ptr<T>> result;
        for (auto& object : candidates) {
            if (context_.lists(*object) && !touched.deleted.contains(context_.listingPlace(*object))
                && seen.insert(object.get()).second)
                result.push_back(std::static_pointer_cast<T>(std::move(object)));
        }
        return result;
    }

    StoreContext& context_;
    Order order_;
    std::vector<std::shared_ptr<T>> objects_;
    std::optional<std::unordered_set<const T*>> lastTouched_;
    // The objects with unsaved work at the last fetch, placed after values that may not last.
    std::vector<std::shared_ptr<PersistentObject>> pendingAtFetch_;
};

// How many stored objects of one entity type hold a value in one column field, counted by the
// store without loading any of them, and counted again after each save that touches the type.
template <class T, class V>
class LiveStoreCount final : public LiveStoreQueryBase {
public:
    // Zero until start(), so that the owner can connect to the signals first.
    LiveStoreCount(StoreContext& context, StoreChangeNotifier& changes, std::string columnField, V value,
                   QObject* parent = nullptr)
        : LiveStoreQueryBase(T::mapping().name, changes, parent), context_(context),
          columnField_(std::move(columnField)), value_(std::move(value))
    {
    }

    std::int64_t count() const { return count_; }

    // The first count; later ones follow the saves.
    void start() { refresh(); }

private:
    void fetch(const TouchedRows*) override { count_ = context_.countStored<T>(columnField_, value_); }

    StoreContext& context_;
    std::string columnField_;
    V value_;
    std::int64_t count_ = 0;
};

} // namespace quillbrae
