/*
 * Delays saves of one StoreContext with two single-shot timers that both end in saveNow. The quiet
 * timer restarts on every change, while the deadline timer starts only when it is not already
 * running. Example with the defaults: changes every 500 ms keep pushing the quiet timer back, so
 * the deadline saves after 5000 ms.
 */
#include "Store/StoreAutosave.h"

#include "Store/ObjectStoreError.h"
#include "Store/StoreContext.h"

namespace quillbrae {

StoreAutosave::StoreAutosave(StoreContext& context, std::chrono::milliseconds quietPeriod,
                             std::chrono::milliseconds longestWait, QObject* parent)
    : QObject(parent), context_(context)
{
    quiet_.setSingleShot(true);
    quiet_.setInterval(quietPeriod);
    deadline_.setSingleShot(true);
    deadline_.setInterval(longestWait);
    connect(&quiet_, &QTimer::timeout, this, &StoreAutosave::saveNow);
    connect(&deadline_, &QTimer::timeout, this, &StoreAutosave::saveNow);
    context_.setChangeObserver([this] { contextChanged(); });
}

StoreAutosave::~StoreAutosave()
{
    context_.setChangeObserver({});
}

void StoreAutosave::contextChanged()
{
    quiet_.start();
    // Changes that never pause (a long run writing as it goes) are still saved in time.
    if (!deadline_.isActive())
        deadline_.start();
}

bool StoreAutosave::saveNow()
{
    // Stopping both timers means a direct call also cancels the save that was scheduled.
    quiet_.stop();
    deadline_.stop();
    if (!context_.hasChanges())
        return true;
    try {
        context_.save();
        return true;
    } catch (const ObjectStoreError& failure) {
        emit saveFailed(failure);
        return false;
    }
}

} // namespace quillbrae
