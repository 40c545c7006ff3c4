/*
 * Tests the coordinator's navigation policy, response policy and payload hand-off with
 * table-driven cases against a fake host. coordinatorFor wires the evaluator and error reporter
 * into a HostRecord. Each test then reads back what was evaluated, keeps the completions so it can
 * call them later as the page would, and checks the reported messages.
 */
#include "Studio/SecureVisualizationWebCoordinator.h"

#include "Charts/VisualizationRendererError.h"

#include "ChartPayloads.h"
#include "TabularValueShorthands.h"

#include <QStringList>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace quillbrae {
namespace {

using Frame = SecurePreviewNavigationAction::TargetFrame;
using Policy = SecurePreviewPolicy;

// The folder and page used by default. Only the folder test passes others.
const QUrl kRendererRoot{"file:///srv/renderer"};
const QUrl kRendererPage{"file:///srv/renderer/index.html"};

// What the coordinator handed to the page and reported to its host.
struct HostRecord {
    std::vector<nlohmann::json> evaluated;
    // Kept so a test can answer an evaluation later, even after the coordinator has been
    // destroyed.
    std::vector<SecureVisualizationWebCoordinator::EvaluationCompletion> completions;
    QStringList errors;
};

// Both lambdas capture the host by reference, so the host must outlive the coordinator and every
// completion a test calls.
std::unique_ptr<SecureVisualizationWebCoordinator> coordinatorFor(HostRecord& host, QUrl page = kRendererPage,
                                                                  QUrl root = kRendererRoot)
{
    return std::make_unique<SecureVisualizationWebCoordinator>(
        std::move(page), std::move(root),
        [&host](const nlohmann::json& payload, SecureVisualizationWebCoordinator::EvaluationCompletion completion) {
            host.evaluated.push_back(payload);
            host.completions.push_back(std::move(completion));
        },
        [&host](const QString& message) { host.errors << message; });
}

TEST(SecureVisualizationWebCoordinator, LetsOnlyTheRendererPageLoadOnceInTheMainFrame)
{
    struct Case {
        std::string_view name;
        Frame frame;
        QUrl url;
        QUrl current;
        Policy policy;
    };
    // The allowed cases differ only in path form: "charts/../index.html" normalises to the page. A
    // reload fails because the current URL is set. "other.html" fails because it is not the
    // initial URL.
    const Case cases[] = {
        {"the first load of the page", Frame::mainFrame, kRendererPage, {}, Policy::allow},
        {"the page by a longer path",
         Frame::mainFrame,
         QUrl("file:///srv/renderer/charts/../index.html"),
         {},
         Policy::allow},
        {"a reload", Frame::mainFrame, kRendererPage, kRendererPage, Policy::cancel},
        {"an inline frame", Frame::subframe, kRendererPage, {}, Policy::cancel},
        {"no target frame", Frame::none, kRendererPage, {}, Policy::cancel},
        {"no URL", Frame::mainFrame, {}, {}, Policy::cancel},
        {"a web address", Frame::mainFrame, QUrl("https://example.org/index.html"), {}, Policy::cancel},
        {"another file of the folder", Frame::mainFrame, QUrl("file:///srv/renderer/other.html"), {}, Policy::cancel},
    };
    HostRecord host;
    // One coordinator serves every case, because the action policy is const and keeps no state
    // between calls.
    const auto coordinator = coordinatorFor(host);
    for (const Case& c : cases) {
        EXPECT_EQ(coordinator->decidePolicyForNavigationAction({c.frame, c.url}, c.current), c.policy) << c.name;
    }
    // Refused navigations must never reach the error reporter.
    EXPECT_TRUE(host.errors.isEmpty()) << "refusals are silent";
}

TEST(SecureVisualizationWebCoordinator, APageOutsideTheRendererFolderNeverLoads)
{
    struct Case {
        QUrl page;
        QUrl root;
        Policy policy;
    };
    // "renderer/../secrets" normalises to /srv/secrets/index.html, which lies outside the folder.
    // "renderer-old" shares the folder's letters but not its "/". The bare folder URL is the
    // folder, not a page inside it. A root given with a trailing slash is stripped and still
    // allows the page.
    const Case cases[] = {
        {QUrl("file:///srv/elsewhere/index.html"), kRendererRoot, Policy::cancel},
        {QUrl("file:///srv/renderer/../secrets/index.html"), kRendererRoot, Policy::cancel},
        {QUrl("file:///srv/renderer-old/index.html"), kRendererRoot, Policy::cancel},
        {QUrl("file:///srv/renderer"), kRendererRoot, Policy::cancel},
        {kRendererPage, QUrl("file:///srv/renderer/"), Policy::allow},
    };
    for (const Case& c : cases) {
        // Each case needs its own coordinator because the page and root are fixed at construction.
        // The page is both the initial URL and the target, so only the folder rule can refuse it.
        HostRecord host;
        const auto coordinator = coordinatorFor(host, c.page, c.root);
        EXPECT_EQ(coordinator->decidePolicyForNavigationAction({Frame::mainFrame, c.page}, {}), c.policy)
            << c.page.toString().toStdString() << " in " << c.root.toString().toStdString();
    }
}

TEST(SecureVisualizationWebCoordinator, AcceptsOnlyTheRendererPageAsHTML)
{
    struct Case {
        std::string_view name;
        QUrl url;
        std::optional<QString> mimeType;
        bool canShow;
        Policy policy;
    };
    // These cases cover letter case, other types, a missing type, a type the page cannot show,
    // another file and an empty URL.
    const Case cases[] = {
        {"the page as HTML", kRendererPage, "text/html", true, Policy::allow},
        {"in capitals", kRendererPage, "TEXT/HTML", true, Policy::allow},
        {"as text", kRendererPage, "text/plain", true, Policy::cancel},
        {"as a script", kRendererPage, "application/javascript", true, Policy::cancel},
        {"without a type", kRendererPage, std::nullopt, true, Policy::cancel},
        {"a type the page cannot show", kRendererPage, "text/html", false, Policy::cancel},
        {"another file", QUrl("file:///srv/renderer/other.html"), "text/html", true, Policy::cancel},
        {"no URL", QUrl(), "text/html", true, Policy::cancel},
    };
    HostRecord host;
    const auto coordinator = coordinatorFor(host);
    for (const Case& c : cases) {
        EXPECT_EQ(coordinator->decidePolicyForNavigationResponse({c.url, c.mimeType, c.canShow}), c.policy) << c.name;
        // The static check must agree with the member policy on every case.
        EXPECT_EQ(SecureVisualizationWebCoordinator::allowsResponse(c.url, kRendererPage, c.canShow, c.mimeType),
                  c.policy == Policy::allow)
            << c.name;
    }
}

TEST(SecureVisualizationWebCoordinator, AFinishedLoadWithoutPayloadPushesNothing)
{
    HostRecord host;
    const auto coordinator = coordinatorFor(host);
    // A coordinator is not ready before the page's first load.
    EXPECT_FALSE(coordinator->isReady());

    coordinator->didFinishNavigation();

    EXPECT_TRUE(coordinator->isReady());
    // With no payload set, finishing the load evaluates nothing and reports nothing.
    EXPECT_TRUE(host.evaluated.empty());
    EXPECT_TRUE(host.errors.isEmpty());
}

TEST(SecureVisualizationWebCoordinator, AFinishedLoadHandsTheLatestPayloadToThePage)
{
    // This builds a one-row table with a string column and an integer column for a bar chart.
    const TabularDataset table = testing::chartTable({{"venue", TabularType::string}, {"papers", TabularType::integer}},
                                                     {{testing::text("Nature"), testing::integer(4)}});
    const VisualizationRendererPayload payload = testing::payloadOf(
        testing::chartOf(VisualizationTemplate::bar,
                         {{VisualizationChannel::x, "venue"}, {VisualizationChannel::y, "papers"}}, table),
        table);
    HostRecord host;
    const auto coordinator = coordinatorFor(host);
    coordinator->setLatestPayload(payload.json({}));

    coordinator->didFinishNavigation();

    ASSERT_EQ(host.evaluated.size(), 1u);
    // The evaluator receives the parsed object, equal to the JSON the payload itself produces.
    EXPECT_EQ(host.evaluated[0], nlohmann::json::parse(payload.json({})));
    // Rows arrive as objects keyed by column name, for example {"papers":4,"venue":"Nature"}.
    EXPECT_EQ(host.evaluated[0]["data"], nlohmann::json::parse(R"([{"papers":4,"venue":"Nature"}])"));
    // A null failure stands for success, so no message follows.
    host.completions[0](nullptr);
    EXPECT_TRUE(host.errors.isEmpty());
}

TEST(SecureVisualizationWebCoordinator, APayloadThatIsNoObjectIsReportedAndNeverEvaluated)
{
    // The cases are an array, the scalars 42 and "text", a truncated object, and an empty string.
    const std::string cases[] = {R"([{"data":[],"spec":{}}])", "42", R"("text")", R"({"data":)", ""};
    for (const std::string& json : cases) {
        HostRecord host;
        const auto coordinator = coordinatorFor(host);
        coordinator->setLatestPayload(json);
        // The test pushes directly, without a finished load: pushLatestPayload does not consult
        // the ready flag.
        coordinator->pushLatestPayload();

        EXPECT_TRUE(host.evaluated.empty()) << json;
        EXPECT_THAT(host.errors.size(), 1) << json;
        // Every case is expected to produce this same single message, whatever its error kind.
        EXPECT_EQ(host.errors.value(0), "Visualization preview failed: The operation couldn't be completed.") << json;
    }
}

TEST(SecureVisualizationWebCoordinator, ReportsAFailedEvaluationWhileItExists)
{
    HostRecord host;
    auto coordinator = coordinatorFor(host);
    coordinator->setLatestPayload(R"({"data":[],"spec":{}})");
    coordinator->pushLatestPayload();
    // Two pushes of one payload give two evaluations, each with its own completion.
    coordinator->pushLatestPayload();
    ASSERT_EQ(host.completions.size(), 2u);

    // While the coordinator exists, a failed evaluation yields exactly one message.
    host.completions[0](std::make_exception_ptr(VisualizationRendererError::malformedPayload()));
    EXPECT_THAT(host.errors,
                ::testing::ElementsAre("Visualization preview failed: The operation couldn't be "
                                       "completed."));

    // Destroying the coordinator drops the only strong reference to the reporter, so the second
    // completion finds nothing to lock.
    coordinator.reset();
    host.completions[1](std::make_exception_ptr(std::runtime_error("page gone")));
    EXPECT_EQ(host.errors.size(), 1) << "a late completion reports nothing";
}

} // namespace
} // namespace quillbrae
