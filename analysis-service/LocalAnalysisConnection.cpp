#include "LocalAnalysisConnection.h"

#include "LocalAnalysisExecutor.h"

#include "Service/LocalAnalysisFrameError.h"
#include "Service/LocalAnalysisFrameReader.h"
#include "Service/LocalAnalysisFrameWriter.h"
#include "Service/LocalAnalysisProgressProtocol.h"

#include <memory>
#include <new>

namespace quillbrae {
namespace {

// The app's progress object as the executor sees it: each fraction becomes a progress frame.
class ProgressFrames final : public LocalAnalysisProgressProtocol {
public:
    explicit ProgressFrames(std::shared_ptr<LocalAnalysisFrameWriter> writer) : writer_(std::move(writer)) { }

    void report(double fraction) override
    {
        try {
            writer_->write(LocalAnalysisFrame::progress(fraction));
        } catch (const LocalAnalysisFrameError&) {
            // The app has gone; a lost report is not repeated.
        }
    }

private:
    std::shared_ptr<LocalAnalysisFrameWriter> writer_;
};

// Sends the reply of one call; a reply to an app that has gone has nobody to reach.
class ReplySender {
public:
    ReplySender(std::shared_ptr<LocalAnalysisFrameWriter> writer, std::uint32_t call)
        : writer_(std::move(writer)), call_(call)
    {
    }

    void operator()(std::string body) const
    {
        try {
            writer_->write(LocalAnalysisFrame::reply(call_, std::move(body)));
        } catch (const LocalAnalysisFrameError&) {
            // The connection has ended; its requests are being cancelled.
        }
    }

private:
    std::shared_ptr<LocalAnalysisFrameWriter> writer_;
    std::uint32_t call_;
};

// Hands one call to the executor. False for a frame the app never sends: the framing is broken.
bool dispatch(LocalAnalysisExecutor& executor, LocalAnalysisFrame& frame,
              const std::shared_ptr<LocalAnalysisFrameWriter>& writer)
{
    const ReplySender reply(writer, frame.callNumber);
    switch (frame.kind) {
    case LocalAnalysisFrameKind::diagnostic:
        executor.diagnostic(reply);
        return true;
    case LocalAnalysisFrameKind::verifyNoNetwork:
        executor.verifyNoNetwork([reply](bool refused) { reply(std::string(1, refused ? '\1' : '\0')); });
        return true;
    case LocalAnalysisFrameKind::verifyLifecycle:
        executor.verifyLifecycle(reply);
        return true;
    case LocalAnalysisFrameKind::execute:
        if (frame.bodyTooLarge)
            reply(LocalAnalysisExecutor::failureReply(LocalAnalysisErrorCode::invalidRequest));
        else if (frame.bodyOutOfMemory)
            reply(LocalAnalysisExecutor::failureReply(LocalAnalysisErrorCode::analysisFailed));
        else
            executor.execute(std::move(frame.body), reply);
        return true;
    case LocalAnalysisFrameKind::cancel:
        executor.cancel(frame.body);
        return true;
    case LocalAnalysisFrameKind::reply:
    case LocalAnalysisFrameKind::progress:
        break;
    }
    return false;
}

// A call that could not be taken on for want of memory. By now the memory its attempt held is
// free again, so the small answer fits: a failed analysis for a request, the protocol's empty
// answer for a self-test. False when not even that fits; the connection then ends, which the
// app sees as the service going away.
bool answerWithoutMemory(const LocalAnalysisFrame& frame, const std::shared_ptr<LocalAnalysisFrameWriter>& writer)
{
    const ReplySender reply(writer, frame.callNumber);
    try {
        if (frame.kind == LocalAnalysisFrameKind::execute)
            reply(LocalAnalysisExecutor::failureReply(LocalAnalysisErrorCode::analysisFailed));
        else if (frame.kind != LocalAnalysisFrameKind::cancel)
            reply({});
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

} // namespace

void LocalAnalysisConnection::serve(int descriptor)
{
    const auto writer = std::make_shared<LocalAnalysisFrameWriter>(descriptor);
    const auto progress = std::make_shared<ProgressFrames>(writer);
    auto executor = LocalAnalysisExecutor::make(progress);
    LocalAnalysisFrameReader reader(descriptor);
    for (;;) {
        std::optional<LocalAnalysisFrame> frame;
        try {
            frame = reader.read();
        } catch (const LocalAnalysisFrameError&) {
            // Once a frame is broken, nothing after it can be read reliably: the connection ends.
            break;
        }
        if (!frame)
            break;
        bool dispatched = false;
        try {
            dispatched = dispatch(*executor, *frame, writer);
        } catch (const std::bad_alloc&) {
            dispatched = answerWithoutMemory(*frame, writer);
        }
        if (!dispatched)
            break;
    }
    executor->cancelAllRequests();
    const auto tasks = executor->runningTasks();
    executor.reset();
    tasks->waitUntilNone();
}

} // namespace quillbrae
