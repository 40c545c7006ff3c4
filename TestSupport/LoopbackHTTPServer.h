#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace httplib {
class Server;
}

namespace quillbrae::testing {

// One request as the server received it.
struct RecordedRequest {
    std::string method;
    std::string path; // without the query
    std::string target; // path and query exactly as sent
    std::multimap<std::string, std::string> headers;
    std::string body;

    // First value of a header, compared case-insensitively by name; empty when absent.
    std::string header(const std::string& name) const;
    // The names of the headers that came over the wire, without the peer-address pseudo-headers
    // (REMOTE_*, LOCAL_*) that cpp-httplib adds.
    std::set<std::string> headerNames() const;
};

struct CannedReply {
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
    std::vector<std::pair<std::string, std::string>> headers;
};

// A reply whose body goes out in parts as chunks (chunked transfer encoding), each written to the
// connection at once, for clients that read a body as it arrives. Parts must not be empty.
struct StreamedReply {
    enum class Ending {
        complete, // the body ends properly after the last part
        cut, // the connection is closed after the last part, without ending the body
        stall, // nothing follows the last part until the client goes away or the server stops
    };

    int status = 200;
    std::vector<std::string> parts;
    Ending ending = Ending::complete;
    std::string contentType = "application/x-ndjson";
};

// An HTTP server on 127.0.0.1 with a port chosen by the system, for testing network clients over real
// HTTP. Routes are matched on method and path; anything else gets 404. Every request is recorded.
class LoopbackHTTPServer {
public:
    using Handler = std::function<CannedReply(const RecordedRequest&)>;

    LoopbackHTTPServer();
    ~LoopbackHTTPServer();
    LoopbackHTTPServer(const LoopbackHTTPServer&) = delete;
    LoopbackHTTPServer& operator=(const LoopbackHTTPServer&) = delete;

    void serve(const std::string& method, const std::string& path, CannedReply reply);
    void serve(const std::string& method, const std::string& path, Handler handler);
    void serve(const std::string& method, const std::string& path, StreamedReply reply);

    int port() const { return port_; }
    // "http://127.0.0.1:<port>", without a trailing slash.
    std::string baseURL() const;
    std::vector<RecordedRequest> requests() const;

private:
    CannedReply reply(const RecordedRequest& request) const;
    std::optional<StreamedReply> streamedReply(const RecordedRequest& request) const;

    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::map<std::pair<std::string, std::string>, Handler> routes_;
    std::map<std::pair<std::string, std::string>, StreamedReply> streamedRoutes_;
    std::atomic<bool> stopping_ = false;
    std::vector<RecordedRequest> requests_;
};

} // namespace quillbrae::testing
