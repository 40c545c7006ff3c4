#pragma once

#include "Store/StoreContext.h"

#include <QObject>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quillbrae {

class StoreChangeNotifier;

// What every live query shares: it listens to the store's change signal and fetches again, once,
// after the saves that touched its entity type, when the main thread is next free. Main thread
// only.
class LiveStoreQueryBase : public QObject {
    Q_OBJECT

public:
    LiveStoreQueryBase(std::string entityTypeName, StoreChangeNotifier& changes, QObject* parent);

signals:
    // The objects were fetched again.
    void changed();
    // Fetching failed; the objects are those of the last fetch that succeeded. `message` is the
    // sentence for the user.
    void failed(const QString& message);

protected:
    // Fetches and keeps the objects; throws what the fetch throws.
    virtual void fetch() = 0;
    // Fetches now, announcing the outcome.
    void refresh();

private:
    void scheduleRefresh(const QString& entityTypeName);

    std::string entityTypeName_;
    bool refreshScheduled_ = false;
};

// Every stored object of one entity type, with no filter, in one order, kept fresh after each save
// that touches the type. Ties keep the store's order. The context and the notifier must outlive the
// query.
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

    // The first fetch; later ones follow the saves.
    void start() { refresh(); }

private:
    void fetch() override
    {
        auto fetched = context_.fetchAll<T>();
        std::ranges::stable_sort(fetched,
                                 [this](const auto& left, const auto& right) { return order_(*left, *right); });
        objects_ = std::move(fetched);
    }

    StoreContext& context_;
    Order order_;
    std::vector<std::shared_ptr<T>> objects_;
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
    void fetch() override { count_ = context_.countStored<T>(columnField_, value_); }

    StoreContext& context_;
    std::string columnField_;
    V value_;
    std::int64_t count_ = 0;
};

} // namespace quillbrae
