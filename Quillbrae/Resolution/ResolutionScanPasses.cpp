/*
 * Runs each scan's title pass through an on-device resolver built over the live model gate and the
 * page-layout extractor, and keeps the catalog clients it was given.
 */
#include "Resolution/ResolutionScanPasses.h"

#include "Resolution/OnDeviceResolver.h"

namespace quillbrae {

ResolutionScanPasses::ResolutionScanPasses(CatalogClients catalogs) : catalogs_(std::move(catalogs))
{
}

QCoro::Task<int> ResolutionScanPasses::titlePass(StoreContext& context, std::shared_ptr<BatchEntity> batch)
{
    OnDeviceResolver resolver(context, OnDeviceResolver::modelIsReady, OnDeviceResolver::pageLayoutExtractor());
    auto resolving = resolver.resolve(std::move(batch));
    co_return co_await resolving;
}

} // namespace quillbrae
