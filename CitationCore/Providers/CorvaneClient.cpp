#include "Providers/CorvaneClient.h"

#include "Providers/ProviderReply.h"
#include "Providers/ProviderRequest.h"

#include <utility>

namespace quillbrae {

CorvaneClient::CorvaneClient(std::shared_ptr<const HTTPFetching> fetcher, std::string endpoint, CatalogContact contact)
    : fetcher_(std::move(fetcher)), endpoint_(std::move(endpoint)), contact_(std::move(contact))
{
}

CorvaneResponse CorvaneClient::extract(const CorvaneRequest& request, const std::optional<std::string>& apiKey,
                                       const std::optional<std::string>& deviceID, std::stop_token stopToken) const
{
    HTTPRequest post = ProviderRequest::post(endpoint_, request.toJSON(), contact_);
    if (apiKey && !apiKey->empty())
        post.setSecretHeader("X-API-Key", *apiKey);
    else if (deviceID && !deviceID->empty())
        post.setHeader("X-Device-Id", *deviceID);
    return decodeProviderReply<CorvaneResponse>(fetcher_->data(post, std::move(stopToken)));
}

} // namespace quillbrae
