#pragma once

#include "Platform/HTTPRequest.h"

#include <functional>
#include <stop_token>
#include <string>

namespace quillbrae {

// What a receiver of a streamed reply answers after each piece it was given.
enum class StreamReception { more, enough };

// Sends a request whose reply is a long stream of text lines (newline-delimited JSON progress, for
// instance) and hands over each line as soon as it has arrived. Implementations are safe to call
// from many threads at once.
class HTTPLineStreaming {
public:
    // Takes the next line, without its terminator. A receiver that answers `enough` ends the
    // exchange there.
    using LineReceiver = std::function<StreamReception(std::string line)>;

    virtual ~HTTPLineStreaming() = default;

    // Blocks until the reply has ended or the receiver had enough, handing the lines of a 200-299
    // reply to `receive` in order, on the calling thread; a slow receiver slows the reading but
    // loses no line. Throws AcademicClientError::httpStatus for any other status, before any line;
    // HTTPTransportError when the exchange fails (also in the middle of the body, where the
    // unfinished last line is dropped); CancellationError when the stop token is triggered (checked
    // before each line, and while waiting for the next bytes); and whatever the receiver throws.
    virtual void lines(const HTTPRequest& request, std::stop_token stopToken, const LineReceiver& receive) const = 0;
};

} // namespace quillbrae
