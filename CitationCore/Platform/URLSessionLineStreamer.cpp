/*
 * Turns the fetcher's streamed reply body into lines for a receiver. Each piece the fetcher hands
 * over goes to a LineSplitter, which cuts it at "\n", drops a "\r" just before it, caps the line
 * being built and calls the receiver once per finished line. Any status outside 200–299 fails with
 * AcademicClientError, both inside the fetcher's callback, before any line is split, and again
 * once the exchange returns. Text left after the last "\n" is delivered at the end, unless the
 * receiver has already answered enough.
 */
#include "Platform/URLSessionLineStreamer.h"

#include "Platform/AcademicClientError.h"
#include "Platform/Cancellation.h"
#include "Platform/HTTPTransportError.h"

#include <string_view>

namespace quillbrae {
namespace {

bool isSuccess(std::int64_t status)
{
    return status >= 200 && status <= 299;
}

// Gathers the pieces of the body into lines and hands each finished one on.
class LineSplitter {
public:
    LineSplitter(const HTTPLineStreaming::LineReceiver& receive, const std::stop_token& stopToken)
        : receive_(receive), stopToken_(stopToken)
    {
    }

    StreamReception take(std::string_view piece)
    {
        // Each pass cuts one line and searches what is left of the piece. For example, with "sec"
        // pending and the piece "ond\r\n", "ond\r" is appended, the "\r" is dropped and "second"
        // is delivered. The "\r" is looked for in pending_ rather than in the piece, so a "\r"
        // that ended the previous piece is dropped too.
        for (auto newline = piece.find('\n'); newline != std::string_view::npos; newline = piece.find('\n')) {
            append(piece.substr(0, newline));
            piece.remove_prefix(newline + 1);
            if (pending_.ends_with('\r'))
                pending_.pop_back();
            // After enough, the rest of the piece is never appended, so finish has nothing of it
            // to deliver.
            if (deliver() == StreamReception::enough)
                return StreamReception::enough;
        }
        append(piece);
        return StreamReception::more;
    }

    // The text after the last line break is a line of its own.
    void finish()
    {
        if (!pending_.empty())
            deliver();
    }

private:
    void append(std::string_view text)
    {
        // Comparing against the remaining room keeps the sum from overflowing, since pending_
        // never grows past the limit. For example, with 1000 bytes pending, a 1,047,577-byte piece
        // exceeds the 1,047,576 bytes left and throws.
        if (text.size() > URLSessionLineStreamer::maximumLineBytes - pending_.size())
            throw HTTPTransportError(HTTPTransportError::Kind::tooLarge);
        pending_.append(text);
    }

    StreamReception deliver()
    {
        // Checked before each line, so a stop requested by the receiver also halts lines already
        // buffered in the same piece.
        throwIfCancelled(stopToken_);
        std::string line;
        // Swapping hands the buffer to the receiver and leaves pending_ empty for the next line.
        line.swap(pending_);
        return receive_(std::move(line));
    }

    // Both are references, so the splitter must not outlive the arguments of the lines call that
    // made it.
    const HTTPLineStreaming::LineReceiver& receive_;
    const std::stop_token& stopToken_;
    std::string pending_;
};

} // namespace

void URLSessionLineStreamer::lines(const HTTPRequest& request, std::stop_token stopToken,
                                   const LineReceiver& receive) const
{
    LineSplitter splitter(receive, stopToken);
    // Remembers the last answer, so trailing text is not delivered after the receiver has stopped.
    bool receiverHadEnough = false;
    const std::int64_t status = fetcher_.stream(request, stopToken, [&](std::int64_t status, std::string_view piece) {
        if (!isSuccess(status))
            throw AcademicClientError::httpStatus(status);
        const StreamReception reception = splitter.take(piece);
        receiverHadEnough = reception == StreamReception::enough;
        return reception;
    });
    // When no piece arrives, the callback may never run, so the status is checked here as well.
    if (!isSuccess(status))
        throw AcademicClientError::httpStatus(status);
    // Delivers text that followed the last "\n", such as "last" in "...\nlast".
    if (!receiverHadEnough)
        splitter.finish();
}

} // namespace quillbrae
