/*
 * Checks how study evidence is cut from a document's pages and how the Evidence Digest is produced
 * from it. The first test calls resolveEvidence directly on an in-memory text with a character
 * budget. The fixture stores a text version in a temporary app store and runs synthesizeDigest
 * with fake local and hosted producers. The fakes count their calls and record what they received,
 * so each test can assert which path ran, what evidence reached it, and which error ended a
 * refused run.
 */
#include "Study/StudyArtifactService.h"

#include "Foundation/AppSettings.h"
#include "Platform/Text.h"
#include "Study/StudySynthesisAuthorizationError.h"
#include "Study/StudySynthesisExecutionError.h"
#include "TaskWaiting.h"
#include "TemporaryAppStore.h"

#include <QSettings>

#include <gtest/gtest.h>

#include <stdexcept>

namespace quillbrae {
namespace {

// n user-perceived characters, each of two code points, so that counting bytes or code points
// would cut elsewhere.
std::string characters(std::size_t count)
{
    std::string text;
    for (std::size_t index = 0; index < count; ++index)
        text += "e\u0301";
    return text;
}

// Measures each preview in user-perceived characters, the unit the expected lengths below are
// written in.
std::vector<std::size_t> lengths(const std::vector<EvidencePreview>& previews)
{
    std::vector<std::size_t> result;
    for (const EvidencePreview& preview : previews)
        result.push_back(graphemeCount(preview.text));
    return result;
}

// Adds one span per page, from character 0 to length; the artifact ID is random, so it names no
// stored text version.
SynthesisSelection wholePages(const std::vector<std::int64_t>& pages, std::int64_t length = 5000)
{
    SynthesisSelection selection{.artifactID = QUuid::createUuid()};
    for (const std::int64_t page : pages)
        selection.spans.push_back({page, 0, length});
    return selection;
}

TEST(StudyEvidence, PagesShareOneBudgetInSelectionOrder)
{
    const DocumentTextArtifact artifact{
        .pages = {{1, characters(5000)}, {2, characters(5000)}, {3, characters(5000)}, {4, characters(13000)}}};
    const struct {
        const char* name;
        SynthesisSelection selection;
        std::int64_t budget;
        std::vector<std::size_t> lengths;
    } cases[] = {
        {"three pages of 5,000", wholePages({1, 2, 3}), 12000, {5000, 5000, 2000}},
        {"a first page over the budget", wholePages({4, 1}, 13000), 12000, {12000}},
        {"a page the text does not hold", wholePages({9, 1}), 12000, {5000}},
        {"a span past its page", wholePages({1, 2}, 6000), 12000, {}},
        {"a negative budget", wholePages({1}), -1, {}},
        {"no spans", wholePages({}), 12000, {}},
        {"an empty span costs nothing", {{}, {{1, 3, 3}, {2, 0, 5000}}}, 5000, {0, 5000}},
    };
    // Tracing the first case: pages 1 and 2 take 5,000 each, which leaves 2,000 of the 12,000 for
    // page 3, so its preview is cut to 2,000. A span longer than its page yields nothing rather
    // than a shortened preview, and a page the text lacks is skipped without using budget.
    for (const auto& c : cases) {
        const auto previews = StudyArtifactService::resolveEvidence(c.selection, artifact, c.budget);
        EXPECT_EQ(lengths(previews), c.lengths) << c.name;
    }
    // Previews follow the order of the spans, not the page numbers, so page 3 comes before page 1.
    const auto previews = StudyArtifactService::resolveEvidence(wholePages({3, 1}), artifact, 12000);
    ASSERT_EQ(previews.size(), 2u);
    EXPECT_EQ(previews[0].pageNumber, 3);
    EXPECT_EQ(previews[1].pageNumber, 1);
}

// A stored text version of three pages, and producers that count their calls.
class EvidenceDigestTest : public ::testing::Test {
protected:
    // Stores one text version whose JSON holds pages 1 and 2, and saves it so synthesizeDigest can
    // load it from the store by ID.
    void SetUp() override
    {
        record = std::make_shared<DocumentTextArtifactEntity>(
            QUuid::createUuid(), "hash", "x", "1", "embeddedText",
            R"([{"pageNumber":1,"text":"First page"},{"pageNumber":2,"text":"Second page"}])", std::nullopt,
            std::nullopt, 1, true);
        store.context().insert(record);
        store.context().save();
    }

    // Runs synthesizeDigest to completion with the fixture's fakes: the local fake records its
    // previews in received and answers localText, and the hosted fake answers a fixed text.
    // Exceptions thrown by the task reach the caller.
    QString digest(const SynthesisSelection& selection, bool hosted, bool consent, std::int64_t budget = 12000)
    {
        EvidenceDigestEnvironment environment{
            .context = store.context(),
            .settings = settings,
            .localSynthesizer = [this](std::vector<EvidencePreview> previews) -> QCoro::Task<QString> {
                ++localCalls;
                received = std::move(previews);
                co_return localText;
            },
            .hostedSynthesizer = [this](std::vector<EvidencePreview>) -> QCoro::Task<QString> {
                ++hostedCalls;
                co_return QStringLiteral("hosted text");
            },
            .maximumCharacters = budget};
        return testing::waitForTask(StudyArtifactService::synthesizeDigest(selection, hosted, consent, environment));
    }

    SynthesisSelection selection(std::vector<PageTextSpan> spans) const
    {
        return {.artifactID = record->id(), .spans = std::move(spans)};
    }

    // Runs a digest that must throw Error and returns the error's kind. Any other exception
    // escapes to the test, and a digest that succeeds is reported and yields a value-initialized
    // Kind.
    template <class Error>
    typename Error::Kind failureOf(const SynthesisSelection& chosen, bool hosted, bool consent,
                                   std::int64_t budget = 12000)
    {
        try {
            digest(chosen, hosted, consent, budget);
        } catch (const Error& error) {
            return error.kind();
        }
        ADD_FAILURE() << "the digest did not fail as expected";
        return {};
    }

    testing::TemporaryAppStore store;
    // Members are initialized in declaration order, so this comes after store and the INI file is
    // placed in the store's temporary folder once that folder exists; settings then wraps it.
    QSettings settingsStore{QString::fromStdString((store.folder() / "settings.ini").string()), QSettings::IniFormat};
    AppSettings settings{settingsStore};
    std::shared_ptr<DocumentTextArtifactEntity> record;
    QString localText = QStringLiteral("local text");
    std::vector<EvidencePreview> received;
    int localCalls = 0;
    int hostedCalls = 0;
};

TEST_F(EvidenceDigestTest, TheLocalPathRunsWhateverTheSettingsAndConsent)
{
    settings.setAllowOnlineLookups(false);
    // Page 2 from 0 to 6 gives "Second", the first six characters of "Second page".
    EXPECT_EQ(digest(selection({{2, 0, 6}}), /*hosted=*/false, /*consent=*/false), "local text");
    EXPECT_EQ(received, (std::vector<EvidencePreview>{{2, "Second"}}));
    EXPECT_EQ(hostedCalls, 0);

    localText.clear();
    EXPECT_EQ(digest(selection({{1, 0, 10}}), false, false), "") << "an empty text is a result";
}

TEST_F(EvidenceDigestTest, TheHostedPathNeedsOnlineLookupsAndConsent)
{
    const SynthesisSelection chosen = selection({{1, 0, 10}});
    // Each combination that lacks online lookups or consent is refused with hostedConsentRequired
    // before either producer runs.
    for (const auto& [lookups, consent] : {std::pair{false, true}, std::pair{true, false}, std::pair{false, false}}) {
        settings.setAllowOnlineLookups(lookups);
        EXPECT_EQ(failureOf<StudySynthesisAuthorizationError>(chosen, true, consent),
                  StudySynthesisAuthorizationError::Kind::hostedConsentRequired)
            << lookups << consent;
    }
    EXPECT_EQ(hostedCalls + localCalls, 0) << "no producer ran";

    settings.setAllowOnlineLookups(true);
    EXPECT_EQ(digest(chosen, true, true), "hosted text");
    EXPECT_EQ(hostedCalls, 1);
}

TEST_F(EvidenceDigestTest, ASelectionWithoutEvidenceOrTextVersionIsRefusedOnEitherPath)
{
    // Lookups and consent are both on, so on both paths the run gets as far as resolving evidence.
    // No spans, a page the text lacks and a negative budget all end as noResolvableEvidence;
    // wholePages uses a random ID, which gives artifactNotFound.
    settings.setAllowOnlineLookups(true);
    for (const bool hosted : {false, true}) {
        EXPECT_EQ(failureOf<StudySynthesisExecutionError>(selection({}), hosted, true),
                  StudySynthesisExecutionError::Kind::noResolvableEvidence);
        EXPECT_EQ(failureOf<StudySynthesisExecutionError>(selection({{5, 0, 1}}), hosted, true),
                  StudySynthesisExecutionError::Kind::noResolvableEvidence);
        EXPECT_EQ(failureOf<StudySynthesisExecutionError>(selection({{1, 0, 10}}), hosted, true, -5),
                  StudySynthesisExecutionError::Kind::noResolvableEvidence);
        EXPECT_EQ(failureOf<StudySynthesisExecutionError>(wholePages({1}), hosted, true),
                  StudySynthesisExecutionError::Kind::artifactNotFound);
    }
    EXPECT_EQ(hostedCalls + localCalls, 0);
}

TEST_F(EvidenceDigestTest, ASupersededVersionStillResolves)
{
    // A superseded record is still found by its ID: its page 1 from 0 to 5 reaches the producer as
    // "First".
    record->supersede(QDateTime::currentDateTimeUtc());
    store.context().save();
    EXPECT_EQ(digest(selection({{1, 0, 5}}), false, false), "local text");
    EXPECT_EQ(received, (std::vector<EvidencePreview>{{1, "First"}}));
}

TEST_F(EvidenceDigestTest, AFailingProducerEndsTheDigestWithItsError)
{
    // The co_return after the throw makes the lambda a coroutine, so the exception is raised
    // inside the task and must pass through synthesizeDigest and waitForTask unchanged. The hosted
    // producer is left empty because only the local path runs.
    EvidenceDigestEnvironment environment{.context = store.context(),
                                          .settings = settings,
                                          .localSynthesizer = [](std::vector<EvidencePreview>) -> QCoro::Task<QString> {
                                              throw std::runtime_error("producer failed");
                                              co_return QString();
                                          },
                                          .hostedSynthesizer = {},
                                          .maximumCharacters = 12000};
    EXPECT_THROW(
        testing::waitForTask(StudyArtifactService::synthesizeDigest(selection({{1, 0, 5}}), false, false, environment)),
        std::runtime_error);
}

} // namespace
} // namespace quillbrae
