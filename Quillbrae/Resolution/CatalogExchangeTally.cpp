#include "Resolution/CatalogExchangeTally.h"

#include "Platform/AcademicClientError.h"
#include "Platform/HTTPTransportError.h"

namespace quillbrae {

CatalogExchangeTally::CatalogExchangeTally(std::shared_ptr<const HTTPFetching> fetcher) : fetcher_(std::move(fetcher))
{
}

std::string CatalogExchangeTally::data(const HTTPRequest& request, std::stop_token stopToken) const
{
    try {
        std::string body = fetcher_->data(request, std::move(stopToken));
        ++answered_;
        return body;
    } catch (const AcademicClientError& error) {
        if (error.statusCode() == 404)
            ++answered_;
        else
            ++failed_;
        throw;
    } catch (const HTTPTransportError& error) {
        ++failed_;
        if (error.kind() == HTTPTransportError::Kind::cannotConnect)
            ++unreached_;
        throw;
    }
}

bool CatalogExchangeTally::everyRequestFailed() const
{
    return failed_ > 0 && answered_ == 0;
}

bool CatalogExchangeTally::neverReachedAHost() const
{
    return everyRequestFailed() && unreached_ == failed_;
}

} // namespace quillbrae
