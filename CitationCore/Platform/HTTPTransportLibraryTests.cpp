#include "BrokenModuleRerun.h"
#include "LoopbackHTTPServer.h"
#include "Platform/HTTPTransportLibrary.h"
#include "Platform/HTTPURL.h"
#include "Platform/LibraryModuleError.h"
#include "Platform/URLSessionFetcher.h"
#include "Platform/URLSessionLineStreamer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace quillbrae {
namespace {

TEST(HTTPTransportLibrary, TheBuiltModuleIsLoadedOnceAndWordsLibcurlsResultCodes)
{
    const HTTPTransportLibrary& library = HTTPTransportLibrary::loaded();
    EXPECT_EQ(&library, &HTTPTransportLibrary::loaded());
    // CURLE_COULDNT_CONNECT, as the failure messages show it.
    EXPECT_EQ(library.transportCodeDescription(7), "Couldn't connect to server");
}

// The transport's module beside a program comes before any other, and one that cannot be loaded
// fails every URL read and every exchange with an error that names it, before anything is sent:
// never an address that reads as invalid or a request that seems to have failed on the network.
TEST(HTTPTransportLibrary, AModuleBesideTheProgramThatCannotBeLoadedIsReportedWithItsPathBeforeAnythingIsSent)
{
    if (testing::ranBesideABrokenModule(HTTPTransportLibrary::moduleFileName))
        return;
    testing::LoopbackHTTPServer server;
    server.serve("GET", "/works", testing::CannedReply{200, "{}"});
    const std::string url = server.baseURL() + "/works";
    const URLSessionFetcher fetcher;
    const URLSessionLineStreamer streamer;
    const std::string module = testing::brokenModulePath(HTTPTransportLibrary::moduleFileName).string();

    const std::function<void()> uses[] = {
        [&] { HTTPURL::parse(url); },
        [&] { HTTPURL::replacingPath(url, "/other"); },
        [&] { fetcher.data(HTTPRequest(url), {}); },
        [&] { fetcher.exchange(HTTPRequest(url), {}); },
        [&] { streamer.lines(HTTPRequest(url), {}, [](std::string) { return StreamReception::more; }); },
    };
    for (std::size_t index = 0; index < std::size(uses); ++index) {
        try {
            uses[index]();
            ADD_FAILURE() << "use " << index << ": the broken module was not reported";
        } catch (const LibraryModuleError& error) {
            EXPECT_EQ(error.kind(), LibraryModuleError::Kind::unavailable) << index;
            EXPECT_NE(error.explanation().find(module), std::string::npos) << index << ": " << error.explanation();
        }
    }
    EXPECT_TRUE(server.requests().empty());
}

} // namespace
} // namespace quillbrae
