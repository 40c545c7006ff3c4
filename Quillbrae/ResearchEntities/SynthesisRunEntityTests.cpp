#include "ResearchEntities/SynthesisRunEntity.h"

#include "TemporaryAppStore.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <functional>

namespace quillbrae {
namespace {

std::shared_ptr<SynthesisRunEntity> makeRun(std::optional<QUrl> destination = std::nullopt)
{
    return std::make_shared<SynthesisRunEntity>(nullptr, "Question?", "OpenAI-compatible", "model", "scope", "[]",
                                                std::nullopt, std::nullopt, destination);
}

// Each given field has a place of its own in the store: a later reading finds every one as given,
// and the run pending with no outcome; fields not given stay absent.
TEST(SynthesisRunEntity, StartsPendingAndTheStoreKeepsItsNineGivenFields)
{
    testing::TemporaryAppStore app;
    const auto project = std::make_shared<ResearchProject>("P");
    const QUuid retried = QUuid::createUuid();
    const QDateTime before = QDateTime::currentDateTimeUtc();
    const auto given = std::make_shared<SynthesisRunEntity>(project, "What works?", "local", "llama", "scope",
                                                            R"([{"id":"e1"}])", retried, QString(64, 'c'),
                                                            QUrl("http://127.0.0.1:8080/v1/chat/completions"));
    const auto first = makeRun();
    app.context().insert(given);
    app.context().insert(first);
    app.context().save();

    const auto run = app.storedCopy(*given);
    ASSERT_NE(run, nullptr);
    EXPECT_NE(run->id(), retried);
    ASSERT_NE(run->project(), nullptr);
    EXPECT_EQ(run->project()->id(), project->id());
    EXPECT_EQ(run->question(), "What works?");
    EXPECT_EQ(run->provider(), "local");
    EXPECT_EQ(run->model(), "llama");
    EXPECT_EQ(run->scopeHash(), "scope");
    EXPECT_EQ(run->evidenceData(), R"([{"id":"e1"}])");
    EXPECT_EQ(run->retryOfID(), retried);
    EXPECT_EQ(run->requestHash(), QString(64, 'c'));
    EXPECT_EQ(run->destination(), QString("http://127.0.0.1:8080/v1/chat/completions"));
    EXPECT_EQ(run->status(), "pending");
    EXPECT_EQ(run->createdAt(), given->createdAt());
    EXPECT_GE(run->createdAt(), before);
    EXPECT_FALSE(run->completedAt().has_value());
    EXPECT_FALSE(run->errorMessage().has_value());
    EXPECT_FALSE(run->resultData().has_value());

    const auto bare = app.storedCopy(*first);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->project(), nullptr);
    EXPECT_FALSE(bare->retryOfID().has_value());
    EXPECT_FALSE(bare->requestHash().has_value());
    EXPECT_FALSE(bare->destination().has_value());
}

TEST(SynthesisRunEntity, KeepsNoCredentialOfTheDestination)
{
    struct Case {
        const char* given;
        const char* stored;
    };
    const Case cases[] = {
        {"https://api.example.com/v1/chat/completions", "https://api.example.com/v1/chat/completions"},
        {"https://user:p%40ss@api.example.com/v1/chat/completions", "https://api.example.com/v1/chat/completions"},
        {"https://user@api.example.com/v1", "https://api.example.com/v1"},
        {"https://api.example.com/v1?key=SECRET", "https://api.example.com/v1"},
        {"https://api.example.com/v1?api-version=2024-02-01&api_key=S",
         "https://api.example.com/v1?api-version=2024-02-01"},
        {"https://h.example/v1?access_token=S&x=1&X-Amz-Signature=S&sig=S&Password=S&client_secret=S",
         "https://h.example/v1?x=1"},
        {"https://h.example/v1?q=a%26b%3Dc&Token=S", "https://h.example/v1?q=a%26b%3Dc"},
        {"https://h.example/v1?api%5Fkey=S&page=2", "https://h.example/v1?page=2"},
        {"http://localhost:1234/v1/chat/completions#part", "http://localhost:1234/v1/chat/completions#part"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(makeRun(QUrl(c.given))->destination(), QString(c.stored)) << c.given;
        const auto run = makeRun();
        run->setDestination(QUrl(c.given));
        EXPECT_EQ(run->destination(), QString(c.stored)) << "set " << c.given;
    }
}

TEST(SynthesisRunEntity, APendingRunEndsOnceAndThenNeverChanges)
{
    struct Ending {
        const char* name;
        std::function<bool(SynthesisRunEntity&)> apply;
        QString status;
        std::optional<QString> errorMessage;
        std::optional<QByteArray> resultData;
    };
    const Ending endings[] = {
        {"succeed", [](SynthesisRunEntity& r) { return r.markSucceeded(R"({"claims":[]})"); },
         SynthesisRunStatus::succeeded, std::nullopt, QByteArray(R"({"claims":[]})")},
        {"cancel", [](SynthesisRunEntity& r) { return r.markCancelled("The request was cancelled."); },
         SynthesisRunStatus::cancelled, QString("The request was cancelled."), std::nullopt},
        {"fail", [](SynthesisRunEntity& r) { return r.markFailed("The server refused."); }, SynthesisRunStatus::failed,
         QString("The server refused."), std::nullopt},
    };
    for (const auto& first : endings) {
        const auto run = makeRun();
        const QDateTime before = QDateTime::currentDateTimeUtc();
        ASSERT_TRUE(first.apply(*run)) << first.name;
        EXPECT_EQ(run->status(), first.status) << first.name;
        EXPECT_EQ(run->errorMessage(), first.errorMessage) << first.name;
        EXPECT_EQ(run->resultData(), first.resultData) << first.name;
        ASSERT_TRUE(run->completedAt().has_value()) << first.name;
        EXPECT_GE(*run->completedAt(), before) << first.name;
        const QDateTime completedAt = *run->completedAt();
        for (const auto& second : endings) {
            EXPECT_FALSE(second.apply(*run)) << first.name << " then " << second.name;
            EXPECT_EQ(run->status(), first.status) << first.name << " then " << second.name;
            EXPECT_EQ(run->errorMessage(), first.errorMessage) << first.name << " then " << second.name;
            EXPECT_EQ(run->resultData(), first.resultData) << first.name << " then " << second.name;
            EXPECT_EQ(run->completedAt(), completedAt) << first.name << " then " << second.name;
        }
    }
    const auto interrupted = makeRun();
    interrupted->setStatus(SynthesisRunStatus::interrupted);
    EXPECT_FALSE(interrupted->markSucceeded("{}"));
    EXPECT_FALSE(interrupted->resultData().has_value());
}

} // namespace
} // namespace quillbrae
