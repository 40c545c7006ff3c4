/*
 * Tests the coroutine client against scripted links made by answeredBy. Each link gets its own
 * frame record, which these tests do not read. QCoro::waitFor needs a result it can
 * default-construct and cannot carry an exception. kindOf and errorOf therefore turn execute's
 * task into a contract kind or an error kind before the wait. The tests check three things:
 * progress order and its thread, an error thrown after progress, and the diagnostic text.
 */
#include "Research/LocalAnalysisClient.h"

#include "LocalAnalysisTestPeers.h"
#include "Research/LocalAnalysisError.h"

#include "Analysis/LocalDatasetAnalyzer.h"
#include "Platform/Base64.h"

#include <QCoreApplication>
#include <QThread>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

namespace quillbrae {
namespace {

// A fresh link and frame record for each call, so calls share no state.
LocalAnalysisBlockingClient answeredBy(ScriptedServiceLink::Script script)
{
    return LocalAnalysisBlockingClient([script = std::move(script)] {
        return std::make_unique<ScriptedServiceLink>(script, std::make_shared<ReceivedFrames>());
    });
}

// QCoro::waitFor needs a result it can default-construct, which a contract is not.
QCoro::Task<TalvikContractKind> kindOf(QCoro::Task<TalvikContract> call)
{
    const TalvikContract contract = co_await call;
    co_return contract.kind();
}

// QCoro::waitFor cannot carry an exception out of the call, so the error is caught inside.
QCoro::Task<std::optional<LocalAnalysisError::Kind>> errorOf(QCoro::Task<TalvikContract> call)
{
    try {
        co_await call;
    } catch (const LocalAnalysisError& error) {
        co_return error.kind();
    }
    co_return std::nullopt;
}

// All five fractions must arrive in order and on the QCoreApplication's thread before waitFor
// returns the kind. allOnMainThread stays false once any event arrives off that thread.
TEST(LocalAnalysisClient, DeliversEveryProgressEventOnTheMainThreadInOrderBeforeTheResult)
{
    const std::string contract =
        LocalDatasetAnalyzer::profile(R"([{"value":1}])", "fixture.json", [](double) {}, {}).canonicalJSON();
    const std::vector<double> fractions{0.0, 0.25, 0.5, 0.75, 1.0};
    const LocalAnalysisClient client(
        answeredBy(answering(R"({"result":")" + base64Encoded(contract) + R"("})", fractions)));

    std::vector<double> received;
    bool allOnMainThread = true;
    auto call = client.execute("profile", kOneInput, [&](const TalvikProgressEvent& event) {
        allOnMainThread = allOnMainThread && QThread::currentThread() == QCoreApplication::instance()->thread();
        received.push_back(event.fraction);
    });
    auto kind = kindOf(std::move(call));

    EXPECT_EQ(QCoro::waitFor(kind), TalvikContractKind::datasetProfile);
    EXPECT_EQ(received, fractions);
    EXPECT_TRUE(allOnMainThread);
}

// The one progress event sent before the error must still reach the handler, because execute waits
// for posted events before it rethrows.
TEST(LocalAnalysisClient, ThrowsTheCallsErrorInTheAwaitingCoroutine)
{
    const LocalAnalysisClient client(answeredBy(answering(R"({"errorCode":"duplicateRequest"})", {0.5})));
    std::vector<double> received;
    auto call = client.execute("compare", kOneInput,
                               [&](const TalvikProgressEvent& event) { received.push_back(event.fraction); });
    auto error = errorOf(std::move(call));
    EXPECT_EQ(QCoro::waitFor(error), LocalAnalysisError::Kind::duplicateRequest);
    EXPECT_EQ(received, std::vector<double>{0.5});
}

TEST(LocalAnalysisClient, AwaitsTheDiagnosticText)
{
    const LocalAnalysisClient client(answeredBy(answering("quillbrae-local/1.0.0")));
    auto diagnostic = client.diagnostic();
    EXPECT_EQ(QCoro::waitFor(diagnostic), "quillbrae-local/1.0.0");
}

} // namespace
} // namespace quillbrae
