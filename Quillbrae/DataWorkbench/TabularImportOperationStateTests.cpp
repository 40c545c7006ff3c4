/*
 * Tests the phase enum and the operation state. The first test walks allCases in order against a
 * table of raw value, label and progress fraction, so declaration order must stay phase order,
 * with fractions rising from 0 to 1. The other tests drive begin, advance and finish through a
 * second begin, a foreign or stale identifier, an earlier phase, a repeated phase and a fresh run
 * after finish.
 */
#include "DataWorkbench/TabularImportOperationState.h"

#include <gtest/gtest.h>

#include <string>

namespace quillbrae {
namespace {

TEST(TabularImportPhase, RunsInItsOrderWithItsRawValuesLabelsAndFractions)
{
    struct PhaseCase {
        TabularImportPhase phase;
        std::string_view rawValue;
        const char* label;
        double fraction;
    };
    // One row per phase in declaration order; the index of a row must match the index allCases
    // gives that phase.
    constexpr PhaseCase cases[] = {
        {TabularImportPhase::authorizing, "authorizing", "Authorizing file access", 0.0},
        {TabularImportPhase::sizing, "sizing", "Checking file size", 0.1},
        {TabularImportPhase::reading, "reading", "Reading file", 0.25},
        {TabularImportPhase::parsing, "parsing", "Parsing rows", 0.5},
        {TabularImportPhase::preparing, "preparing", "Preparing preview", 0.8},
        {TabularImportPhase::complete, "complete", "Preview ready", 1.0},
    };
    const auto phases = allCases<TabularImportPhase>();
    // Fails when a phase is added to the enum without a row here.
    ASSERT_EQ(phases.size(), std::size(cases));
    for (std::size_t index = 0; index < phases.size(); ++index) {
        const PhaseCase& expected = cases[index];
        SCOPED_TRACE(std::string(expected.rawValue));
        EXPECT_EQ(phases[index], expected.phase) << "declaration order is phase order";
        EXPECT_EQ(rawValue(expected.phase), expected.rawValue);
        EXPECT_EQ(fromRawValue<TabularImportPhase>(expected.rawValue), expected.phase);
        EXPECT_EQ(tabularImportPhaseLabel(expected.phase), expected.label);
        // Exact equality, so the function must return these very values, e.g. 0.25 for reading.
        EXPECT_EQ(tabularImportPhaseFraction(expected.phase), expected.fraction);
    }
    // Raw values match case-sensitively: "Reading" is not the raw value of reading.
    EXPECT_EQ(fromRawValue<TabularImportPhase>("Reading"), std::nullopt);
    EXPECT_EQ(fromRawValue<TabularImportPhase>(""), std::nullopt);
}

TEST(TabularImportOperationState, BeginsOnlyWhenNoImportIsCurrent)
{
    TabularImportOperationState state;
    // A default-constructed state has no identifier and no progress.
    EXPECT_EQ(state, TabularImportOperationState{});
    EXPECT_EQ(state.operationID(), std::nullopt);
    EXPECT_EQ(state.progress(), std::nullopt);

    const auto first = state.begin();
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(state.operationID(), first);
    EXPECT_EQ(state.progress(), TabularImportProgress{TabularImportPhase::authorizing});

    // A copy of the whole state, so the check below covers both fields at once.
    const TabularImportOperationState before = state;
    EXPECT_EQ(state.begin(), std::nullopt);
    EXPECT_EQ(state, before) << "a second begin changes nothing";

    ASSERT_TRUE(state.finish(*first));
    const auto second = state.begin();
    ASSERT_TRUE(second.has_value());
    // After finish a new begin succeeds, and with an identifier other than the finished run's.
    EXPECT_NE(*second, *first) << "every run gets a fresh identifier";
}

TEST(TabularImportOperationState, AcceptsOnlyTheCurrentImportAndNeverMovesBack)
{
    TabularImportOperationState state;
    const QUuid current = *state.begin();
    // Never begun, standing for a report from some other run.
    const QUuid other = QUuid::createUuid();

    EXPECT_FALSE(state.advance(TabularImportPhase::reading, other));
    EXPECT_EQ(state.progress()->phase, TabularImportPhase::authorizing);

    EXPECT_TRUE(state.advance(TabularImportPhase::parsing, current));
    EXPECT_EQ(state.progress()->phase, TabularImportPhase::parsing);
    // Moving from parsing back to reading is refused and the phase stays parsing.
    EXPECT_FALSE(state.advance(TabularImportPhase::reading, current)) << "a late report of an earlier phase";
    EXPECT_EQ(state.progress()->phase, TabularImportPhase::parsing);
    EXPECT_TRUE(state.advance(TabularImportPhase::parsing, current)) << "the same phase again is accepted";

    EXPECT_TRUE(state.advance(TabularImportPhase::complete, current));
    // complete can be stored again but nothing earlier can follow it.
    EXPECT_FALSE(state.advance(TabularImportPhase::preparing, current));
    EXPECT_TRUE(state.advance(TabularImportPhase::complete, current));
    EXPECT_EQ(state.progress()->phase, TabularImportPhase::complete);
}

TEST(TabularImportOperationState, FinishClearsOnlyTheCurrentImport)
{
    TabularImportOperationState state;
    const QUuid stale = *state.begin();
    ASSERT_TRUE(state.finish(stale));
    // Finishing the only run returns the state to its default.
    EXPECT_EQ(state, TabularImportOperationState{});
    EXPECT_FALSE(state.finish(stale)) << "nothing is current";

    const QUuid current = *state.begin();
    // The identifier of a finished run can neither finish nor advance the run begun after it.
    EXPECT_FALSE(state.finish(stale));
    EXPECT_EQ(state.operationID(), current);
    EXPECT_FALSE(state.advance(TabularImportPhase::sizing, stale)) << "reports of a finished run are dropped";
    EXPECT_EQ(state.progress()->phase, TabularImportPhase::authorizing);
}

} // namespace
} // namespace quillbrae
