/*
 * Runs URLSessionLineStreamer against a loopback HTTP server that plays canned or streamed
 * replies. The tests cover line splitting across parts, failing statuses, redirects, cut and
 * stalled streams, cancellation, exceptions from the receiver, the line limit and a refused
 * connection. The fixture's stream helper serves one reply at POST /stream with the body "{}" and
 * records each line in received before passing it to an optional receiver. Each test can therefore
 * check both the error that ended the exchange and exactly which lines got through.
 */
#include "Platform/URLSessionLineStreamer.h"

#include "Platform/AcademicClientError.h"
#include "Platform/Cancellation.h"
#include "Platform/HTTPTransportError.h"

#include "LoopbackHTTPServer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillbrae {
namespace {

using testing::CannedReply;
using testing::LoopbackHTTPServer;
using testing::StreamedReply;
using Ending = StreamedReply::Ending;

class URLSessionLineStreamerTest : public ::testing::Test {
protected:
    // Streams the reply to POST /stream and collects the lines handed over, with what ended the
    // exchange: nothing, or the error thrown.
    void stream(StreamedReply reply, HTTPLineStreaming::LineReceiver receive = {}, std::stop_token stopToken = {})
    {
        server.serve("POST", "/stream", std::move(reply));
        HTTPRequest request(server.baseURL() + "/stream", "POST");
        request.body = "{}";
        streamer.lines(request, stopToken, [&](std::string line) {
            received.push_back(line);
            return receive ? receive(std::move(line)) : StreamReception::more;
        });
    }

    LoopbackHTTPServer server;
    URLSessionLineStreamer streamer;
    std::vector<std::string> received;
};

TEST_F(URLSessionLineStreamerTest, HandsOverLinesWithoutTheirTerminatorsAcrossParts)
{
    // "first\nsec" gives "first" and leaves "sec" pending. "ond\r\n" completes "second" with the
    // "\r" dropped. A lone "\n" gives an empty line, the JSON object is joined across two parts,
    // and "last", which has no newline, comes from finish.
    stream(StreamedReply{.parts = {"first\nsec", "ond\r\n", "\n", "{\"a\":", "1}\n", "last"}});
    EXPECT_EQ(received, (std::vector<std::string>{"first", "second", "", "{\"a\":1}", "last"}));
    // The request body reaches the server unchanged.
    EXPECT_EQ(server.requests().at(0).body, "{}");
}

TEST_F(URLSessionLineStreamerTest, AFailingStatusEndsTheStreamBeforeAnyLine)
{
    try {
        // The callback throws on the failing status before the splitter sees a piece, so even the
        // complete first line is never handed over.
        stream(StreamedReply{.status = 500, .parts = {"{\"error\":\"busy\"}\n", "more\n"}});
        ADD_FAILURE() << "a 500 reply did not fail";
    } catch (const AcademicClientError& error) {
        EXPECT_EQ(error, AcademicClientError::httpStatus(500));
    }
    EXPECT_TRUE(received.empty());

    // Without a body too.
    server.serve("POST", "/empty", CannedReply{.status = 404, .body = ""});
    try {
        streamer.lines(HTTPRequest(server.baseURL() + "/empty", "POST"), {}, [&](std::string line) {
            received.push_back(line);
            return StreamReception::more;
        });
        ADD_FAILURE() << "a 404 reply did not fail";
    } catch (const AcademicClientError& error) {
        EXPECT_EQ(error, AcademicClientError::httpStatus(404));
    }
    EXPECT_TRUE(received.empty());
}

TEST_F(URLSessionLineStreamerTest, LinesComeFromTheEndOfARedirect)
{
    // The 307 points to /stream. Only the final reply is split, so the redirect's own body, "see
    // elsewhere", never becomes a line.
    server.serve("POST", "/moved",
                 CannedReply{.status = 307,
                             .body = "see elsewhere\n",
                             .contentType = "text/plain",
                             .headers = {{"Location", "/stream"}}});
    server.serve("POST", "/stream", StreamedReply{.parts = {"one\n"}});
    streamer.lines(HTTPRequest(server.baseURL() + "/moved", "POST"), {}, [&](std::string line) {
        received.push_back(line);
        return StreamReception::more;
    });
    EXPECT_EQ(received, (std::vector<std::string>{"one"}));
}

TEST_F(URLSessionLineStreamerTest, AStreamCutMidLineFailsAfterTheFinishedLines)
{
    // The cut leaves "thr" unfinished. It is never delivered, and the transport error ends the
    // exchange.
    EXPECT_THROW(stream(StreamedReply{.parts = {"one\ntwo\nthr"}, .ending = Ending::cut}), HTTPTransportError);
    EXPECT_EQ(received, (std::vector<std::string>{"one", "two"}));
}

TEST_F(URLSessionLineStreamerTest, AReceiverThatHadEnoughEndsTheExchange)
{
    // The server would hold the connection open after these lines; the streamer must not wait.
    stream(StreamedReply{.parts = {"one\ntwo\nthree\n"}, .ending = Ending::stall},
           [](const std::string& line) { return line == "two" ? StreamReception::enough : StreamReception::more; });
    // "three" arrived in the same part, but it is dropped once the receiver answers enough after
    // "two".
    EXPECT_EQ(received, (std::vector<std::string>{"one", "two"}));
}

TEST_F(URLSessionLineStreamerTest, CancellingHandsOverNoFurtherLine)
{
    // Stopped while waiting for the server's next bytes, and with further lines already in.
    const StreamedReply replies[] = {
        StreamedReply{.parts = {"one\n"}, .ending = Ending::stall},
        StreamedReply{.parts = {"one\ntwo\nthree\n"}},
    };
    for (const auto& reply : replies) {
        received.clear();
        std::stop_source stop;
        const auto stopAtFirstLine = [&](const std::string&) {
            stop.request_stop();
            return StreamReception::more;
        };
        // The first part is streamed into the failure message to tell the two cases apart.
        EXPECT_THROW(stream(reply, stopAtFirstLine, stop.get_token()), CancellationError) << reply.parts[0];
        EXPECT_EQ(received, (std::vector<std::string>{"one"})) << reply.parts[0];
    }
}

TEST_F(URLSessionLineStreamerTest, WhatTheReceiverThrowsReachesTheCaller)
{
    struct Refused { };
    // The receiver's own exception type passes out of lines unchanged. "one" is still recorded
    // because the fixture records each line before calling the receiver.
    EXPECT_THROW(stream(StreamedReply{.parts = {"one\ntwo\n"}, .ending = Ending::stall},
                        [](const std::string&) -> StreamReception { throw Refused{}; }),
                 Refused);
    EXPECT_EQ(received, (std::vector<std::string>{"one"}));
}

TEST_F(URLSessionLineStreamerTest, ALineBeyondTheLimitFailsAsTooLarge)
{
    const std::string longLine(URLSessionLineStreamer::maximumLineBytes + 1, 'x');
    try {
        // The 1,048,577-byte line is split at 1000 bytes, so the limit is crossed across parts.
        // The second part's 1,047,577 bytes exceed the 1,047,576 left, and it throws before the
        // "\n" arrives.
        stream(StreamedReply{.parts = {"short\n", longLine.substr(0, 1000), longLine.substr(1000), "\n"}});
        ADD_FAILURE() << "an endless line was taken";
    } catch (const HTTPTransportError& error) {
        EXPECT_EQ(error.kind(), HTTPTransportError::Kind::tooLarge);
    }
    EXPECT_EQ(received, (std::vector<std::string>{"short"}));

    // A line of exactly the limit is fine.
    received.clear();
    const std::string fullLine(URLSessionLineStreamer::maximumLineBytes, 'y');
    // The "\n" piece appends nothing, since 0 bytes fit in 0 bytes of room, and then delivers the
    // 1,048,576-byte line. "end" follows from finish.
    stream(StreamedReply{.parts = {fullLine, "\nend"}});
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].size(), URLSessionLineStreamer::maximumLineBytes);
}

TEST_F(URLSessionLineStreamerTest, AConnectionRefusedFailsAsCannotConnect)
{
    int port = 0;
    {
        LoopbackHTTPServer gone;
        port = gone.port();
    }
    try {
        streamer.lines(HTTPRequest("http://127.0.0.1:" + std::to_string(port) + "/api/pull", "POST"), {},
                       [](std::string) { return StreamReception::more; });
        ADD_FAILURE() << "a closed port answered";
    } catch (const HTTPTransportError& error) {
        EXPECT_EQ(error.kind(), HTTPTransportError::Kind::cannotConnect);
    }
}

} // namespace
} // namespace quillbrae
