#include "DataWorkbench/LiveStoreQuery.h"

#include "Foundation/FailureDescription.h"
#include "Store/ObjectStoreError.h"
#include "Store/StoreChangeNotifier.h"

#include <QTimer>

namespace quillbrae {

LiveStoreQueryBase::LiveStoreQueryBase(std::string entityTypeName, StoreChangeNotifier& changes, QObject* parent)
    : QObject(parent), entityTypeName_(std::move(entityTypeName))
{
    connect(&changes, &StoreChangeNotifier::entitiesChanged, this, &LiveStoreQueryBase::scheduleRefresh);
}

void LiveStoreQueryBase::scheduleRefresh(const QString& entityTypeName)
{
    // The signal comes from inside a save; fetching waits until the save has returned, and several
    // saves in a row cost one fetch.
    if (entityTypeName.toStdString() != entityTypeName_ || refreshScheduled_)
        return;
    refreshScheduled_ = true;
    QTimer::singleShot(0, this, [this] {
        refreshScheduled_ = false;
        refresh();
    });
}

void LiveStoreQueryBase::refresh()
{
    try {
        fetch();
    } catch (const ObjectStoreError& failure) {
        emit failed(localizedDescription(failure));
        return;
    }
    emit changed();
}

} // namespace quillbrae
