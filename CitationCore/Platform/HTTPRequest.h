#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillbrae {

struct HTTPHeader {
    std::string name;
    std::string value;

    friend bool operator==(const HTTPHeader&, const HTTPHeader&) = default;
};

enum class RedirectPolicy { follow, refuse };

// One HTTP request, sent as built: the fetcher adds only what the HTTP stack itself must
// (Host, Content-Length) and its default Accept.
struct HTTPRequest {
    static constexpr std::chrono::milliseconds defaultTimeout{60'000};
    static constexpr std::size_t defaultResponseByteLimit = 32 * 1024 * 1024;

    std::string url;
    std::string method = "GET";
    std::vector<HTTPHeader> headers; // sent in this order
    std::string body; // sent when not empty, and always with POST
    // The longest wait for the connection or for the next bytes in either direction; a transfer
    // that keeps moving may take as long as it needs.
    std::chrono::milliseconds timeout = defaultTimeout;
    // A response body longer than this fails the exchange as soon as it would pass the limit.
    std::size_t responseByteLimit = defaultResponseByteLimit;
    RedirectPolicy redirectPolicy = RedirectPolicy::follow;
    // Set by setSecretHeader. A request that carries a key never follows a redirect and is sent
    // only over https or to a loopback host.
    bool carriesSecret = false;

    HTTPRequest() = default;
    explicit HTTPRequest(std::string url, std::string method = "GET");

    // Replaces the header of the same name (names compare without regard to ASCII letter case),
    // or appends it.
    void setHeader(std::string name, std::string value);
    // As setHeader, for a header whose value is a key or token; marks the request carriesSecret.
    void setSecretHeader(std::string name, std::string value);
    // The value of the header of that name; absent when it is not set.
    std::optional<std::string> header(std::string_view name) const;

    bool followsRedirects() const { return redirectPolicy == RedirectPolicy::follow && !carriesSecret; }
};

} // namespace quillbrae
