/*
 * Tests the acceptance rule against a table of cases. Each case gets a fresh candidate and a
 * validator that counts its calls, then checks the answer, the number of validations and that the
 * candidate's state is untouched.
 */
#include "Research/StudyCandidateAcceptance.h"

#include <gtest/gtest.h>

namespace quillbrae {
namespace {

// Builds a candidate whose other constructor arguments are fixed, so only kind, state and payload
// differ between cases. The state is set after construction.
std::shared_ptr<StudyArtifactCandidateEntity> makeCandidate(const QString& kind, const QString& state,
                                                            std::optional<QByteArray> payload)
{
    auto candidate = std::make_shared<StudyArtifactCandidateEntity>(
        "identity", std::make_shared<ResearchProject>("P"), QUuid::createUuid(), "source", 3, kind, QUuid::createUuid(),
        1, "x", "v", "caption-grid-v2", "Table 1", "Results", 0.9, "caption-pipe-grid-v2", std::move(payload));
    candidate->setState(state);
    return candidate;
}

// The review service's validation stands behind `valid`: the header and cell rules are its own.
TEST(StudyCandidateAcceptance, DecidesByStateThenBusyThenKindAndValidatesOnlyAnIdlePendingTable)
{
    struct Case {
        const char* name;
        QString kind;
        QString state;
        bool busy;
        bool valid;
        bool accepted;
        bool validated;
    };
    const QString pending = StudyArtifactCandidateState::pending;
    // The busy rows set `valid` to true, so only `busy` can refuse them. "Table" is refused
    // although it validates, which shows that kinds are compared exactly.
    const Case cases[] = {
        {"a pending figure, without payload", "figure", pending, false, false, true, false},
        {"a pending table that validates", "table", pending, false, true, true, true},
        {"a pending table with an issue", "table", pending, false, false, false, true},
        {"an accepted table", "table", "accepted", false, true, false, false},
        {"a rejected figure", "figure", "rejected", false, true, false, false},
        {"a valid table while busy", "table", pending, true, true, false, false},
        {"a figure while busy", "figure", pending, true, true, false, false},
        {"a kind that differs only in case", "Table", pending, false, true, false, false},
        {"another kind", "chart", pending, false, true, false, false},
    };
    for (const auto& c : cases) {
        const auto candidate =
            makeCandidate(c.kind, c.state, c.kind == "figure" ? std::nullopt : std::optional(QByteArray("{}")));
        int validations = 0;
        const bool accepted = canAcceptCandidate(*candidate, c.busy, [&](const StudyArtifactCandidateEntity& checked) {
            // The validator must receive the very candidate being decided, compared by address.
            EXPECT_EQ(&checked, candidate.get()) << c.name;
            ++validations;
            return c.valid;
        });
        EXPECT_EQ(accepted, c.accepted) << c.name;
        // Exactly one validation is expected for the two pending, idle table rows, and none for
        // any other row.
        EXPECT_EQ(validations, c.validated ? 1 : 0) << c.name;
        // The decision only reads the candidate, so its state stays as `makeCandidate` set it.
        EXPECT_EQ(candidate->state(), c.state) << c.name;
    }
}

} // namespace
} // namespace quillbrae
