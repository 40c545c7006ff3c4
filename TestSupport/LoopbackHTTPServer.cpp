/*
 * Runs a cpp-httplib server on a background thread, with one handler for GET, POST, PUT, DELETE
 * and PATCH on every path. The handler first records the request under the mutex. It then answers
 * from a streamed route for the exact method and path, or else from a canned route, or else with
 * 404. The serve overloads keep the two route maps exclusive for any one method and path, so the
 * latest call for that pair decides. The destructor raises the stopping flag before stop(), which
 * is what lets a stalled streamed body end.
 */
#include "LoopbackHTTPServer.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <strings.h>

namespace quillbrae::testing {
namespace {

// Writes one part per call, then ends the body as the reply asks. httplib calls it again as long
// as it answers true and has not been told that the body is done.
httplib::ContentProviderWithoutLength streamedBody(StreamedReply reply, const std::atomic<bool>& stopping)
{
    // The next part's index lives outside the lambda, so the lambda need not be mutable and all of
    // its copies share one position.
    auto next = std::make_shared<std::size_t>(0);
    return [reply = std::move(reply), next, &stopping](std::size_t, httplib::DataSink& sink) {
        // Each call writes one part. With parts {"one\n", "two"}, calls 1 and 2 write them and
        // call 3 reaches the ending.
        if (*next < reply.parts.size()) {
            const std::string& part = reply.parts[(*next)++];
            // A failed write returns false, which ends the reply once the client has gone.
            return sink.write(part.data(), part.size());
        }
        switch (reply.ending) {
        case StreamedReply::Ending::complete:
            sink.done();
            return true;
        case StreamedReply::Ending::cut:
            // Returning false without done() closes the connection before the terminating chunk,
            // so the client sees a body that was cut off.
            return false;
        case StreamedReply::Ending::stall:
            // Polls every 5 ms, so the wait ends soon after the client disconnects or the
            // destructor sets the flag.
            while (!stopping && sink.is_writable())
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return false;
        }
        return false;
    };
}

} // namespace

std::string RecordedRequest::header(const std::string& name) const
{
    // A linear scan in the multimap's case-sensitive key order, so among names that differ only in
    // case, the value whose key sorts first wins.
    for (const auto& [key, value] : headers) {
        if (strcasecmp(key.c_str(), name.c_str()) == 0)
            return value;
    }
    return {};
}

std::set<std::string> RecordedRequest::headerNames() const
{
    std::set<std::string> names;
    for (const auto& [name, value] : headers) {
        if (!name.starts_with("REMOTE_") && !name.starts_with("LOCAL_"))
            names.insert(name);
    }
    return names;
}

LoopbackHTTPServer::LoopbackHTTPServer() : server_(std::make_unique<httplib::Server>())
{
    const auto handle = [this](const httplib::Request& request, httplib::Response& response) {
        // A copy, made before the lock is taken, so that the record does not depend on httplib's
        // request object.
        RecordedRequest recorded{request.method,
                                 request.path,
                                 request.target,
                                 {request.headers.begin(), request.headers.end()},
                                 request.body};
        {
            std::lock_guard lock(mutex_);
            requests_.push_back(recorded);
        }
        // A streamed route wins. serve() keeps the maps exclusive, so at most one of the two can
        // match.
        if (auto streamed = streamedReply(recorded)) {
            response.status = streamed->status;
            // Copied out first, because the next line moves the whole reply into the provider.
            const std::string contentType = streamed->contentType;
            response.set_chunked_content_provider(contentType, streamedBody(std::move(*streamed), stopping_));
            return;
        }
        // reply() calls the handler without the mutex held, so a handler may itself call
        // requests().
        const CannedReply canned = reply(recorded);
        response.status = canned.status;
        for (const auto& [name, value] : canned.headers)
            response.set_header(name, value);
        response.set_content(canned.body, canned.contentType);
    };
    // The regex matches every path, so exact routing happens in the maps rather than in httplib.
    const std::string anyPath = ".*";
    server_->Get(anyPath, handle);
    server_->Post(anyPath, handle);
    server_->Put(anyPath, handle);
    server_->Delete(anyPath, handle);
    server_->Patch(anyPath, handle);

    // Binding before the thread starts makes port_ valid as soon as the constructor returns.
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0)
        throw std::runtime_error("loopback test server could not bind to 127.0.0.1");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // stop() only reaches a server that is already running, so the destructor must not race the start.
    while (!server_->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

LoopbackHTTPServer::~LoopbackHTTPServer()
{
    stopping_ = true; // ends stalled streamed replies, which stop() would otherwise wait for
    server_->stop();
    // Joined after stop() so that listen_after_bind has returned before server_ is destroyed.
    thread_.join();
}

void LoopbackHTTPServer::serve(const std::string& method, const std::string& path, CannedReply reply)
{
    // The fixed reply is wrapped in a handler that returns a copy each time, so it answers any
    // number of requests.
    serve(method, path, Handler{[reply = std::move(reply)](const RecordedRequest&) { return reply; }});
}

void LoopbackHTTPServer::serve(const std::string& method, const std::string& path, Handler handler)
{
    std::lock_guard lock(mutex_);
    // Erasing the streamed route keeps the maps exclusive. Without this, an older streamed route
    // would still win in the handler.
    streamedRoutes_.erase({method, path});
    routes_[{method, path}] = std::move(handler);
}

void LoopbackHTTPServer::serve(const std::string& method, const std::string& path, StreamedReply reply)
{
    std::lock_guard lock(mutex_);
    routes_.erase({method, path});
    streamedRoutes_[{method, path}] = std::move(reply);
}

std::string LoopbackHTTPServer::baseURL() const
{
    return "http://127.0.0.1:" + std::to_string(port_);
}

std::vector<RecordedRequest> LoopbackHTTPServer::requests() const
{
    std::lock_guard lock(mutex_);
    return requests_;
}

std::optional<StreamedReply> LoopbackHTTPServer::streamedReply(const RecordedRequest& request) const
{
    std::lock_guard lock(mutex_);
    // A copy is returned, so the provider owns its parts after the lock is released.
    const auto route = streamedRoutes_.find({request.method, request.path});
    if (route == streamedRoutes_.end())
        return std::nullopt;
    return route->second;
}

CannedReply LoopbackHTTPServer::reply(const RecordedRequest& request) const
{
    // The handler is copied out under the lock and called without it, so a slow handler never
    // blocks recording or routing.
    Handler handler;
    {
        std::lock_guard lock(mutex_);
        const auto route = routes_.find({request.method, request.path});
        if (route == routes_.end())
            return CannedReply{.status = 404, .body = "not found", .contentType = "text/plain"};
        handler = route->second;
    }
    return handler(request);
}

} // namespace quillbrae::testing
