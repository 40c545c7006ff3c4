#pragma once

#include <qcoro/qcorotask.h>

#include <memory>

namespace quillbrae {

class BatchEntity;
class StoreContext;

// The pass a scan runs over its saved batch once local extraction is done: the on-device model
// fills missing titles. It is built above the foundation, beside the resolution run that shares
// it, and handed to every application model by the app. It runs on the main thread, saves its own
// changes and gives the number of documents it resolved. (The catalog lookups that follow a scan
// are the batch screen's own run.)
class ScanPasses {
public:
    virtual ~ScanPasses() = default;

    virtual QCoro::Task<int> titlePass(StoreContext& context, std::shared_ptr<BatchEntity> batch) = 0;
};

} // namespace quillbrae
