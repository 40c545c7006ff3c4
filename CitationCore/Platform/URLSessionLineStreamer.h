#pragma once

#include "Platform/HTTPLineStreaming.h"
#include "Platform/URLSessionFetcher.h"

#include <cstddef>

namespace quillbrae {

// The production line streamer, on the production fetcher's streamed exchange. Lines end at "\n";
// a "\r" before it is dropped too, and text after the last "\n" is the last line. Only one line
// is held at a time: a line longer than maximumLineBytes fails the exchange with
// HTTPTransportError::Kind::tooLarge, whatever the request's byte limit.
class URLSessionLineStreamer final : public HTTPLineStreaming {
public:
    static constexpr std::size_t maximumLineBytes = 1024 * 1024;

    void lines(const HTTPRequest& request, std::stop_token stopToken, const LineReceiver& receive) const override;

private:
    URLSessionFetcher fetcher_;
};

} // namespace quillbrae
