#pragma once

// Scholarly catalogs played by a loopback server, for the tests of the runs that look documents
// up: catalog clients pointed at the server, Crossref records, and a handler that counts how many
// requests are in flight at once. Header only.

#include "LoopbackHTTPServer.h"
#include "Resolution/CatalogClients.h"

#include "Platform/URLSessionFetcher.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace quillbrae::testing {

// Every catalog at the server, over the real HTTP stack.
inline CatalogClients loopbackCatalogs(const LoopbackHTTPServer& server)
{
    const std::string address = server.baseURL();
    return {.fetcher = std::make_shared<URLSessionFetcher>(),
            .crossrefAddress = address,
            .arxivAddress = address,
            .pubmedAddress = address,
            .openLibraryAddress = address,
            .semanticScholarAddress = address};
}

struct CrossrefWorkFields {
    std::string title;
    std::string family;
    std::string given;
    std::int64_t year = 0;
    std::string doi;
    std::string journal;
    std::string publisher;
};

// A work with the fields given; an empty text or a year of 0 is left out.
inline nlohmann::json crossrefWork(const CrossrefWorkFields& fields)
{
    nlohmann::json work{{"title", {fields.title}}, {"type", "journal-article"}};
    if (!fields.family.empty()) {
        nlohmann::json author{{"family", fields.family}};
        if (!fields.given.empty())
            author["given"] = fields.given;
        work["author"] = nlohmann::json::array({author});
    }
    if (fields.year != 0)
        work["published"] = {{"date-parts", {{fields.year}}}};
    if (!fields.doi.empty())
        work["DOI"] = fields.doi;
    if (!fields.journal.empty())
        work["container-title"] = {fields.journal};
    if (!fields.publisher.empty())
        work["publisher"] = fields.publisher;
    return work;
}

// The reply of a DOI lookup, served at "/works/<doi>".
inline CannedReply crossrefRecord(const CrossrefWorkFields& fields)
{
    return {.body = nlohmann::json{{"message", crossrefWork(fields)}}.dump()};
}

// The reply of a bibliographic search, served at "/works".
inline CannedReply crossrefSearchResult(const std::vector<CrossrefWorkFields>& works)
{
    nlohmann::json items = nlohmann::json::array();
    for (const auto& work : works)
        items.push_back(crossrefWork(work));
    return {.body = nlohmann::json{{"message", {{"items", items}}}}.dump()};
}

// Holds each request until `width` requests are in flight at once (or every expected request
// has come), then lets that group go, and records the most requests it ever held together. A
// caller that keeps at most `width` requests going therefore never waits for nothing, and one
// that sends more is seen to.
class InFlightCounter {
public:
    InFlightCounter(int width, int expectedRequests) : state_(std::make_shared<State>())
    {
        state_->width = width;
        state_->expected = expectedRequests;
    }

    LoopbackHTTPServer::Handler handler(CannedReply reply) const
    {
        return [state = state_, reply](const RecordedRequest&) {
            std::unique_lock lock(state->mutex);
            const int number = ++state->arrived;
            ++state->inFlight;
            state->mostInFlight = std::max(state->mostInFlight, state->inFlight);
            if (state->inFlight >= state->width || state->arrived >= state->expected) {
                state->released = state->arrived;
                state->changed.notify_all();
            }
            // Gives up after a while, so a broken caller fails the test instead of stalling it.
            state->changed.wait_for(lock, std::chrono::seconds(20), [&] { return state->released >= number; });
            --state->inFlight;
            return reply;
        };
    }

    int mostInFlight() const
    {
        const std::lock_guard lock(state_->mutex);
        return state_->mostInFlight;
    }

private:
    struct State {
        int width = 0;
        int expected = 0;
        std::mutex mutex;
        std::condition_variable changed;
        int arrived = 0;
        int released = 0;
        int inFlight = 0;
        int mostInFlight = 0;
    };

    std::shared_ptr<State> state_;
};

} // namespace quillbrae::testing
