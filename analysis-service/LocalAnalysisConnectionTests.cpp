/*
 * Tests LocalAnalysisConnection::serve running on a thread of this process over a socket pair,
 * with the test writing and reading frames as the app would. The tests cover call numbers, the
 * order of progress and reply, oversized requests, requests running side by side, cancelling, the
 * app closing, and broken framing. Tests that depend on the two-second delay probe run under
 * playWhileTheDelayProbeTimesOutFirst. Their lambdas return false for a round in which the probe's
 * own time limit came first, because such a round proves nothing.
 */
#include "LocalAnalysisConnection.h"

#include "LocalAnalysisServiceTesting.h"

#include "Platform/UUID.h"
#include "Service/LocalAnalysisFrameReader.h"
#include "Service/LocalAnalysisFrameWriter.h"

#include <gtest/gtest.h>

#include <thread>

#include <sys/socket.h>
#include <unistd.h>

namespace quillbrae {
namespace {

using testing::outcome;
using testing::requestBlob;
using FrameKind = LocalAnalysisFrameKind;

// The service's side served on a thread of this process; the test plays the app.
class ServedConnection {
public:
    // The test keeps one end for its own frame reader and writer. The other end goes to serve on
    // its own thread.
    ServedConnection()
    {
        int ends[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
            throw std::runtime_error("socketpair");
        app_ = ends[0];
        service_ = ends[1];
        writer_.emplace(app_);
        reader_.emplace(app_);
        server_ = std::thread([this] { LocalAnalysisConnection::serve(service_); });
    }
    // Without shutting down the app's writing side first, serve would never read the end of the
    // connection, and the join in finish would block.
    ~ServedConnection()
    {
        closeApp();
        finish();
        close(app_);
    }
    ServedConnection(const ServedConnection&) = delete;
    ServedConnection& operator=(const ServedConnection&) = delete;

    void send(const LocalAnalysisFrame& frame) { writer_->write(frame); }
    std::optional<LocalAnalysisFrame> receive() { return reader_->read(); }
    void sendRaw(std::string_view bytes)
    {
        // write on a socket may return fewer bytes than asked, and such a short write fails the
        // test.
        ASSERT_EQ(write(app_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    // The app is done sending: the service reads the end of the connection.
    void closeApp() { shutdown(app_, SHUT_WR); }
    // Waits until the service has stopped serving, then closes its end as its process would.
    void finish()
    {
        // The joinable check lets a test call finish early and the destructor call it again,
        // closing the service's end only once.
        if (server_.joinable()) {
            server_.join();
            // serve does not close its descriptor, so its end is closed here, after serve has
            // returned.
            close(service_);
        }
    }

private:
    int app_ = -1;
    int service_ = -1;
    std::optional<LocalAnalysisFrameWriter> writer_;
    std::optional<LocalAnalysisFrameReader> reader_;
    std::thread server_;
};

TEST(LocalAnalysisConnection, AnswersEachCallUnderItsCallNumber)
{
    ServedConnection connection;
    connection.send(LocalAnalysisFrame::call(FrameKind::diagnostic, 7));
    // The reply carries the diagnostic prefix followed by the engine version, under the call
    // number 7 that was sent.
    EXPECT_EQ(connection.receive(), LocalAnalysisFrame::reply(7, "quillbrae-local/1.0.0"));
    connection.send(LocalAnalysisFrame::call(FrameKind::verifyNoNetwork, 8));
    // A single zero byte is what dispatch sends when the network probe reports false.
    EXPECT_EQ(connection.receive(), LocalAnalysisFrame::reply(8, std::string(1, '\0')));
}

TEST(LocalAnalysisConnection, SendsProgressFramesBeforeTheReply)
{
    ServedConnection connection;
    // runOperation reports 0.1, 0.5, 0.4 and 1.0 for this operation. The 0.4 that comes after 0.5
    // never arrives as a frame.
    connection.send(LocalAnalysisFrame::call(
        FrameKind::execute, 1, requestBlob(LocalAnalysisOperation::diagnosticProgress, UUID::random().uuidString())));
    for (const double fraction : {0.1, 0.5, 1.0})
        EXPECT_EQ(connection.receive(), LocalAnalysisFrame::progress(fraction));
    const auto reply = connection.receive();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->callNumber, 1u);
    EXPECT_EQ(outcome(reply->body), "result");
}

TEST(LocalAnalysisConnection, AnswersAnOversizedRequestAndGoesOn)
{
    ServedConnection connection;
    // The frames are written from a second thread, so the test is already reading replies while
    // the large frame is still being written.
    std::thread app([&] {
        connection.send(LocalAnalysisFrame::call(FrameKind::execute, 3,
                                                 std::string(LocalAnalysisXPCRequest::maximumBlobBytes + 1, '{')));
        connection.send(LocalAnalysisFrame::call(FrameKind::diagnostic, 4));
    });
    const auto refused = connection.receive();
    const auto next = connection.receive();
    app.join();
    ASSERT_TRUE(refused && next);
    EXPECT_EQ(refused->callNumber, 3u);
    EXPECT_EQ(outcome(refused->body), "invalidRequest");
    // An answer to call 4 shows that the connection went on serving after the refusal.
    EXPECT_EQ(next->callNumber, 4u);
}

// Starts the delay probe as call 1 under the id; false when its limit passed before its progress came.
bool startDelayProbe(ServedConnection& connection, const std::string& id)
{
    // The delay probe reports 0.1 before its two-second sleep, so any other first frame means its
    // time limit ended it first.
    connection.send(
        LocalAnalysisFrame::call(FrameKind::execute, 1, requestBlob(LocalAnalysisOperation::diagnosticDelay, id)));
    return connection.receive() == LocalAnalysisFrame::progress(0.1);
}

TEST(LocalAnalysisConnection, RunsCallsSideBySide)
{
    testing::playWhileTheDelayProbeTimesOutFirst([] {
        ServedConnection connection;
        const std::string id = UUID::random().uuidString();
        if (!startDelayProbe(connection, id))
            return false;
        // The second request reuses the id while call 1 is still registered, so it is refused at
        // once, before call 1 answers.
        connection.send(
            LocalAnalysisFrame::call(FrameKind::execute, 2, requestBlob(LocalAnalysisOperation::diagnosticDelay, id)));
        const auto duplicate = connection.receive();
        // If call 1 timed out before the second request was read, the id was already free and the
        // round is inconclusive.
        if (duplicate && duplicate->callNumber == 1 && outcome(duplicate->body) == "timeout")
            return false;
        EXPECT_TRUE(duplicate && duplicate->callNumber == 2 && outcome(duplicate->body) == "duplicateRequest");
        const auto timeout = connection.receive();
        EXPECT_TRUE(timeout && timeout->callNumber == 1 && outcome(timeout->body) == "timeout");
        return true;
    });
}

TEST(LocalAnalysisConnection, CancelsARequestByItsID)
{
    testing::playWhileTheDelayProbeTimesOutFirst([] {
        ServedConnection connection;
        const std::string id = UUID::random().uuidString();
        if (!startDelayProbe(connection, id))
            return false;
        // The cancel names the request by its id, not by its call number. Its stop reaches the
        // request task, which answers "cancelled".
        connection.send(LocalAnalysisFrame::cancel(id));
        const auto reply = connection.receive();
        if (reply && outcome(reply->body) == "timeout")
            return false;
        EXPECT_TRUE(reply && outcome(reply->body) == "cancelled");
        return true;
    });
}

TEST(LocalAnalysisConnection, StopsServingWhenTheAppCloses)
{
    testing::playWhileTheDelayProbeTimesOutFirst([] {
        ServedConnection connection;
        if (!startDelayProbe(connection, UUID::random().uuidString()))
            return false;
        connection.closeApp();
        // Serving ends with its tasks, whose last answer is written before the service's end
        // closes. That answer carries no result: "cancelled" with the connection, the empty answer
        // of an executor already gone, or "timeout" when the request's own limit came first (that
        // the connection's end cancels its requests, the executor's tests prove).
        connection.finish();
        // The frame was written before the service's end closed, so it can still be read after
        // finish.
        const auto reply = connection.receive();
        EXPECT_TRUE(reply && reply->callNumber == 1);
        if (reply) {
            EXPECT_TRUE(reply->body.empty() || outcome(reply->body) == "cancelled" || outcome(reply->body) == "timeout")
                << reply->body;
        }
        // Once the service's end is closed, the reader reports the end of the stream instead of a
        // frame.
        EXPECT_FALSE(connection.receive().has_value()) << "the connection ends after the answer";
        return true;
    });
}

TEST(LocalAnalysisConnection, EndsAConnectionWhoseFramingBreaks)
{
    // Three byte sequences that the frame reader refuses. serve stops without answering any of
    // them.
    for (const std::string_view bytes :
         {std::string_view("\0\0\0\4\x09"
                           "abcd",
                           9),
          std::string_view("\0\0\0\0\x06", 5), std::string_view("\0\0\0\x08\x07\0\0\0\0\0\0\0\0", 13)}) {
        ServedConnection connection;
        connection.sendRaw(bytes);
        connection.finish();
        // Nothing comes back, and the read reports the end of the connection.
        EXPECT_EQ(connection.receive(), std::nullopt);
    }
}

} // namespace
} // namespace quillbrae
