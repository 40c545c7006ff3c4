#include "Research/LocalAnalysisCall.h"

#include "Research/LocalAnalysisError.h"

#include "Service/LocalAnalysisFrameError.h"
#include "Service/LocalAnalysisFrameReader.h"
#include "Service/LocalAnalysisFrameWriter.h"

#include <array>
#include <cerrno>
#include <cstdint>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace quillbrae {
namespace {

using Kind = LocalAnalysisError::Kind;

// One call per connection, so the call number is always the same.
constexpr std::uint32_t kCallNumber = 1;

// Bounds a blocking read or write on the socket by the time the call has left: a peer that stops
// in the middle of a frame fails the call with EAGAIN instead of holding it.
void limitSocketWaits(int connection, std::chrono::milliseconds remaining)
{
    const auto milliseconds = std::max<std::int64_t>(remaining.count(), 1);
    const timeval limit{.tv_sec = static_cast<time_t>(milliseconds / 1000),
                        .tv_usec = static_cast<suseconds_t>(milliseconds % 1000 * 1000)};
    setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    setsockopt(connection, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
}

Kind errorForBrokenConnection(const LocalAnalysisFrameError& error)
{
    using FrameKind = LocalAnalysisFrameError::Kind;
    if ((error.kind() == FrameKind::readFailed || error.kind() == FrameKind::writeFailed)
        && (error.value() == EAGAIN || error.value() == EWOULDBLOCK))
        return Kind::timeout;
    // A reply beyond the service's result limit and its framing is refused unread.
    if (error.kind() == FrameKind::payloadTooLarge)
        return Kind::invalidResult;
    return Kind::unavailable;
}

} // namespace

LocalAnalysisCall::LocalAnalysisCall(int connection, std::chrono::milliseconds timeLimit, std::stop_token stopToken)
    : connection_(connection), wake_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      deadline_(std::chrono::steady_clock::now() + timeLimit), stopToken_(std::move(stopToken))
{
    if (wake_ < 0)
        throw LocalAnalysisError(Kind::unavailable);
}

LocalAnalysisCall::~LocalAnalysisCall()
{
    close(wake_);
}

std::chrono::milliseconds LocalAnalysisCall::remainingTime() const
{
    return std::chrono::ceil<std::chrono::milliseconds>(deadline_ - std::chrono::steady_clock::now());
}

void LocalAnalysisCall::send(const LocalAnalysisFrame& frame)
{
    const auto remaining = remainingTime();
    if (remaining.count() <= 0)
        throw LocalAnalysisError(Kind::timeout);
    limitSocketWaits(connection_, remaining);
    try {
        LocalAnalysisFrameWriter(connection_).write(frame);
    } catch (const LocalAnalysisFrameError& error) {
        throw LocalAnalysisError(errorForBrokenConnection(error));
    }
}

std::string LocalAnalysisCall::execute(std::string_view requestID, std::string requestBlob,
                                       const FractionHandler& onFraction)
{
    if (stopToken_.stop_requested())
        throw LocalAnalysisError(Kind::cancelled);
    send(LocalAnalysisFrame::call(LocalAnalysisFrameKind::execute, kCallNumber, std::move(requestBlob)));
    return awaitReply(onFraction, requestID);
}

std::string LocalAnalysisCall::ask(LocalAnalysisFrameKind kind, const FractionHandler& onFraction)
{
    send(LocalAnalysisFrame::call(kind, kCallNumber));
    return awaitReply(onFraction, {});
}

std::string LocalAnalysisCall::awaitReply(const FractionHandler& onFraction, std::string_view cancelID)
{
    const std::stop_callback wakeOnStop(stopToken_, [this] {
        const std::uint64_t one = 1;
        // The counter cannot overflow from one write per stop.
        [[maybe_unused]] const auto written = ::write(wake_, &one, sizeof one);
    });
    LocalAnalysisFrameReader reader(connection_);
    for (;;) {
        if (stopToken_.stop_requested()) {
            try {
                if (!cancelID.empty())
                    send(LocalAnalysisFrame::cancel(std::string(cancelID)));
            } catch (const LocalAnalysisError&) {
                // The call ends as cancelled whether or not the service could still be told.
            }
            throw LocalAnalysisError(Kind::cancelled);
        }
        const auto remaining = remainingTime();
        if (remaining.count() <= 0)
            throw LocalAnalysisError(Kind::timeout);
        std::array<pollfd, 2> waits{
            {{.fd = connection_, .events = POLLIN, .revents = 0}, {.fd = wake_, .events = POLLIN, .revents = 0}}};
        const int ready =
            poll(waits.data(), waits.size(), static_cast<int>(std::min<std::int64_t>(remaining.count(), INT32_MAX)));
        if (ready < 0 && errno != EINTR)
            throw LocalAnalysisError(Kind::unavailable);
        if (ready <= 0 || waits[0].revents == 0)
            continue;

        limitSocketWaits(connection_, remaining);
        std::optional<LocalAnalysisFrame> frame;
        try {
            frame = reader.read();
        } catch (const LocalAnalysisFrameError& error) {
            throw LocalAnalysisError(errorForBrokenConnection(error));
        }
        if (!frame)
            throw LocalAnalysisError(Kind::unavailable);
        if (frame->kind == LocalAnalysisFrameKind::progress) {
            onFraction(frame->fraction);
            continue;
        }
        if (frame->kind == LocalAnalysisFrameKind::reply && frame->callNumber == kCallNumber)
            return std::move(frame->body);
        // The service sends nothing else: the two sides no longer agree on the connection.
        throw LocalAnalysisError(Kind::unavailable);
    }
}

} // namespace quillbrae
