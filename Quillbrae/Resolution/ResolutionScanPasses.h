#pragma once

#include "Foundation/ScanPasses.h"
#include "Resolution/CatalogClients.h"

namespace quillbrae {

// The pass every scan runs over its saved batch, the on-device title pass, which reads the first
// page of each untitled PDF from its layout, and the catalog clients that every window's lookups go
// through. The app makes one and hands it to each application model.
class ResolutionScanPasses final : public ScanPasses {
public:
    explicit ResolutionScanPasses(CatalogClients catalogs = CatalogClients::standard());

    QCoro::Task<int> titlePass(StoreContext& context, std::shared_ptr<BatchEntity> batch) override;

    // Where the catalog lookups of the app's windows go.
    const CatalogClients& catalogs() const { return catalogs_; }

private:
    CatalogClients catalogs_;
};

} // namespace quillbrae
