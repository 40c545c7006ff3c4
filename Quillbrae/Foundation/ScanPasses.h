#pragma once

#include <qcoro/qcorotask.h>

#include <memory>

namespace quillbrae {

class BatchEntity;
class StoreContext;

// The passes a scan runs over its saved batch once local extraction is done: the on-device model
// fills missing titles and the scholarly catalogs confirm and complete citations. They are built
// above the foundation, beside the resolution run that shares them, and handed to every
// application model by the app. Both run on the main thread, save their own changes and give the
// number of documents they resolved.
class ScanPasses {
public:
    virtual ~ScanPasses() = default;

    virtual QCoro::Task<int> titlePass(StoreContext& context, std::shared_ptr<BatchEntity> batch) = 0;
    virtual QCoro::Task<int> catalogPass(StoreContext& context, std::shared_ptr<BatchEntity> batch) = 0;
};

} // namespace quillbrae
