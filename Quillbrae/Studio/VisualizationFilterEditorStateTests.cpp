/*
 * Exercises the filter editor against a two-row dataset with one column of each type: venue text,
 * year integer, score double and open Boolean. The tests cover new-filter entry, row edits, drafts
 * and their messages, row removal, value display, and a filter group left untouched. A fixture
 * builds a studio state holding the given filters. Each test drives the editor with kColumns, then
 * compares the filter list and the editor's maps. Expected messages are the editor's source
 * strings.
 */
#include "Studio/VisualizationFilterEditorState.h"

#include "ResearchEntities/DatasetVersionEntity.h"
#include "Studio/VisualizationStudioState.h"

#include "ChartPayloads.h"
#include "TabularValueShorthands.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace quillbrae {
namespace {

using Comparison = VisualizationComparison;
using Editor = VisualizationFilterEditorState;
using Scalar = VisualizationScalar;
using State = VisualizationStudioState;

using testing::boolean;
using testing::chartTable;
using testing::integer;
using testing::real;
using testing::text;

// The editor reads only the columns; the two rows give the table content.
const TabularDataset kFilterPapers = chartTable({{"venue", TabularType::string},
                                                 {"year", TabularType::integer},
                                                 {"score", TabularType::double_},
                                                 {"open", TabularType::boolean}},
                                                {{text("Nature"), integer(2021), real(0.5), boolean(true)},
                                                 {text("Cell"), integer(2022), real(1.5), boolean(false)}});
// Refers to kFilterPapers' columns, which live as long as the program.
const std::vector<TabularColumn>& kColumns = kFilterPapers.columns();

// Shorthand for building an expected or starting comparison filter.
VisualizationFilter comparison(std::string field, Comparison operation, Scalar value)
{
    return VisualizationFilter::comparison(std::move(field), operation, std::move(value));
}

class VisualizationFilterEditorStateTest : public ::testing::Test {
protected:
    // Builds a state over the fixture's version and dataset, then replaces its filters with the
    // given list.
    State stateWith(std::vector<VisualizationFilter> filters)
    {
        State state{version, kFilterPapers, std::nullopt};
        state.filters = std::move(filters);
        return state;
    }

    DatasetVersionEntity version{nullptr, 1, QString()};
    Editor editor;
};

TEST_F(VisualizationFilterEditorStateTest, ANumberFieldInTheNewFilterNeedsANumberBeforeItCanBeAdded)
{
    // With no field chosen there is no message, yet the filter still cannot be added.
    EXPECT_EQ(editor.newFilterMessage(kColumns), std::nullopt) << "nothing chosen";
    EXPECT_FALSE(editor.canAddNewFilter(kColumns));

    editor.setNewFilterField("year", kColumns);
    // An integer field with empty text gives the blank-number message, which also blocks saving.
    EXPECT_EQ(editor.newFilterMessage(kColumns), "Enter a number for year.");
    EXPECT_FALSE(editor.canAddNewFilter(kColumns));
    EXPECT_TRUE(editor.blocksSaving(kColumns));

    editor.filterValue = "12";
    EXPECT_EQ(editor.newFilterMessage(kColumns), std::nullopt);
    EXPECT_TRUE(editor.canAddNewFilter(kColumns));

    editor.filterValue = "1.5";
    // "1.5" is no whole number for year. Choosing a missing value, or clearing the field, then
    // removes the message.
    EXPECT_EQ(editor.newFilterMessage(kColumns), "Enter a whole number within the supported range for year.");
    editor.setNewFilterIsNull(true, kColumns);
    EXPECT_EQ(editor.newFilterMessage(kColumns), std::nullopt) << "a missing value needs no number";
    editor.setNewFilterIsNull(false, kColumns);
    editor.setNewFilterField("", kColumns);
    EXPECT_EQ(editor.newFilterMessage(kColumns), std::nullopt) << "back to Choose";
    EXPECT_FALSE(editor.blocksSaving(kColumns));

    editor.setNewFilterField("score", kColumns);
    // 1e400 is beyond the double range, so score gets the finite-number message.
    editor.filterValue = "1e400";
    EXPECT_EQ(editor.newFilterMessage(kColumns), "Enter a finite number for score.");
}

TEST_F(VisualizationFilterEditorStateTest, AddsTheFilterBeingEnteredAndKeepsItsFieldForTheNext)
{
    State state = stateWith({});

    // A Boolean field at once: the toggle starts on.
    editor.setNewFilterField("open", kColumns);
    // filterBoolean starts true, so open equal true is added without setting it.
    editor.addNewFilter(state, kColumns);

    // An operator the field's type lacks falls back to equal, on switching and on adding.
    editor.setNewFilterField("year", kColumns);
    // The operator is set directly, and adding keeps greaterThan because an integer field offers
    // it.
    editor.filterOperation = Comparison::greaterThan;
    editor.filterValue = "2021";
    editor.addNewFilter(state, kColumns);
    EXPECT_EQ(editor.filterOperation, Comparison::greaterThan);
    editor.setNewFilterField("venue", kColumns);
    // Switching to the text field venue drops greaterThan to equal.
    EXPECT_EQ(editor.filterOperation, Comparison::equal);
    editor.filterOperation = Comparison::contains;
    // The spaces around Nat are kept in the stored string.
    editor.filterValue = " Nat ";
    editor.addNewFilter(state, kColumns);

    // A missing value is compared only by equality.
    editor.filterOperation = Comparison::notEqual;
    editor.setNewFilterIsNull(true, kColumns);
    // notEqual is kept for a missing value.
    EXPECT_EQ(editor.filterOperation, Comparison::notEqual);
    editor.addNewFilter(state, kColumns);
    editor.filterOperation = Comparison::contains;
    editor.setNewFilterIsNull(true, kColumns);
    // contains is not kept for a missing value and becomes equal.
    EXPECT_EQ(editor.filterOperation, Comparison::equal);

    // A field that is no column is text.
    editor.setNewFilterIsNull(false, kColumns);
    editor.setNewFilterField("retracted", kColumns);
    EXPECT_EQ(Editor::columnType("retracted", kColumns), TabularType::string);
    EXPECT_EQ(editor.newFilterMessage(kColumns), std::nullopt);
    // The unknown field is typed as text, so the empty value is accepted and stored as an empty
    // string.
    editor.addNewFilter(state, kColumns);

    // Five filters were added in order; the second step's change to venue added nothing by itself.
    EXPECT_EQ(state.filters,
              (std::vector{comparison("open", Comparison::equal, Scalar::boolean(true)),
                           comparison("year", Comparison::greaterThan, Scalar::integer(2021)),
                           comparison("venue", Comparison::contains, Scalar::string(" Nat ")),
                           comparison("venue", Comparison::notEqual, Scalar::null()),
                           comparison("retracted", Comparison::equal, Scalar::string(""))}));
    // After adding, the field and the Boolean stay, while the value text and the missing choice
    // are cleared.
    EXPECT_EQ(editor.filterField, "retracted");
    EXPECT_EQ(editor.filterValue, "");
    EXPECT_FALSE(editor.filterIsNull);
    EXPECT_TRUE(editor.filterBoolean);
    EXPECT_TRUE(editor.filterDrafts.empty());
}

TEST_F(VisualizationFilterEditorStateTest, AValueThatDoesNotParseNeverReachesTheFilter)
{
    State state = stateWith({comparison("year", Comparison::equal, Scalar::integer(2021)),
                             comparison("score", Comparison::lessThan, Scalar::double_(1.5))});
    editor.setNewFilterField("venue", kColumns);
    editor.filterValue = "Cell";
    // The new venue filter becomes row 2, behind the two starting rows.
    editor.addNewFilter(state, kColumns);
    ASSERT_EQ(state.filters.size(), 3U);

    // abc does not parse as an integer: the draft shows, the message is set, the stored 2021 stays
    // and saving is blocked.
    editor.setFilterText(state, 0, "abc", kColumns);
    EXPECT_EQ(editor.filterText(state, 0), "abc");
    EXPECT_EQ(editor.filterErrors.at(0), "Enter a whole number within the supported range for year.");
    EXPECT_EQ(state.filters[0], comparison("year", Comparison::equal, Scalar::integer(2021)));
    EXPECT_TRUE(editor.blocksSaving(kColumns));

    // 12 parses: the stored value becomes 12 and the row's message goes.
    editor.setFilterText(state, 0, "12", kColumns);
    EXPECT_EQ(state.filters[0], comparison("year", Comparison::equal, Scalar::integer(12)));
    EXPECT_FALSE(editor.filterErrors.contains(0));

    // A failing double keeps the stored 1.5 while the message changes from finite to blank.
    editor.setFilterText(state, 1, "1e400", kColumns);
    EXPECT_EQ(editor.filterErrors.at(1), "Enter a finite number for score.");
    editor.setFilterText(state, 1, "", kColumns);
    EXPECT_EQ(editor.filterErrors.at(1), "Enter a number for score.");
    EXPECT_EQ(state.filters[1], comparison("score", Comparison::lessThan, Scalar::double_(1.5)));

    // Text is stored as typed, blanks included.
    editor.setFilterText(state, 2, "  ", kColumns);
    // Two spaces are valid text and are stored as typed.
    EXPECT_EQ(state.filters[2], comparison("venue", Comparison::equal, Scalar::string("  ")));
}

TEST_F(VisualizationFilterEditorStateTest, AnotherFieldResetsTheValueAndANumberFieldAsksForOne)
{
    State state = stateWith({comparison("venue", Comparison::contains, Scalar::string("Nat"))});

    // year does not offer contains, so the row becomes equal 0 with a blank draft and the
    // whole-number message.
    editor.setFilterField(state, 0, "year", kColumns);
    EXPECT_EQ(state.filters[0], comparison("year", Comparison::equal, Scalar::integer(0)));
    EXPECT_EQ(editor.filterText(state, 0), "");
    EXPECT_EQ(editor.filterErrors.at(0), "Enter a valid whole number for year.");
    EXPECT_TRUE(editor.blocksSaving(kColumns));

    // greaterThan survives the move to score, which gets 0.0 and the number message.
    editor.setFilterOperation(state, 0, Comparison::greaterThan);
    editor.setFilterField(state, 0, "score", kColumns);
    EXPECT_EQ(state.filters[0], comparison("score", Comparison::greaterThan, Scalar::double_(0.0)));
    EXPECT_EQ(editor.filterErrors.at(0), "Enter a valid number for score.");

    editor.setFilterField(state, 0, "open", kColumns);
    // open does not keep greaterThan: the row becomes equal false, and both maps are emptied
    // because Boolean rows take no reset message.
    EXPECT_EQ(state.filters[0], comparison("open", Comparison::equal, Scalar::boolean(false)));
    EXPECT_TRUE(editor.filterErrors.empty());
    EXPECT_TRUE(editor.filterDrafts.empty());
    // The Boolean toggle changes only the value.
    editor.setFilterBoolean(state, 0, true);
    EXPECT_EQ(state.filters[0], comparison("open", Comparison::equal, Scalar::boolean(true)));
}

TEST_F(VisualizationFilterEditorStateTest, AMissingValueTakesTheRowsMessageAndGivesBackTheDefault)
{
    State state = stateWith({comparison("score", Comparison::greaterThanOrEqual, Scalar::double_(2.5)),
                             comparison("venue", Comparison::contains, Scalar::string("Nat"))});
    // Leaves a failed draft and its message on row 0 before it is made missing.
    editor.setFilterText(state, 0, "x", kColumns);
    ASSERT_TRUE(editor.filterErrors.contains(0));

    editor.setFilterMissing(state, 0, true, kColumns);
    // Missing turns greaterThanOrEqual into equal and stores null, and the row's message is
    // dropped.
    EXPECT_EQ(state.filters[0], comparison("score", Comparison::equal, Scalar::null()));
    EXPECT_FALSE(editor.filterErrors.contains(0));
    editor.setFilterMissing(state, 0, false, kColumns);
    // Coming back gives the double default 0.0, a blank draft and the number message. The operator
    // stays equal.
    EXPECT_EQ(state.filters[0], comparison("score", Comparison::equal, Scalar::double_(0.0)));
    EXPECT_EQ(editor.filterText(state, 0), "");
    EXPECT_EQ(editor.filterErrors.at(0), "Enter a valid number for score.");

    // A text row leaves the missing state showing the default that is stored, not an older draft.
    editor.setFilterText(state, 1, "Cell", kColumns);
    editor.setFilterMissing(state, 1, true, kColumns);
    EXPECT_EQ(state.filters[1], comparison("venue", Comparison::equal, Scalar::null()));
    // The draft "Cell" is forgotten, so the field shows the stored empty string.
    editor.setFilterMissing(state, 1, false, kColumns);
    EXPECT_EQ(state.filters[1], comparison("venue", Comparison::equal, Scalar::string("")));
    EXPECT_EQ(editor.filterText(state, 1), "");

    editor.setFilterMissing(state, 1, true, kColumns);
    // From missing, restoreFilterValue stores the text default, the empty string.
    editor.restoreFilterValue(state, 1, kColumns);
    EXPECT_EQ(state.filters[1], comparison("venue", Comparison::equal, Scalar::string("")));
}

TEST_F(VisualizationFilterEditorStateTest, RemovingARowMovesTheOthersUpAndForgetsEveryDraft)
{
    State state = stateWith({comparison("year", Comparison::equal, Scalar::integer(2021)),
                             comparison("year", Comparison::lessThan, Scalar::integer(-4)),
                             comparison("score", Comparison::equal, Scalar::double_(0.0))});
    // Rows 1 and 2 both get messages, the first for abc and the second for an empty number.
    editor.setFilterText(state, 1, "abc", kColumns);
    editor.setFilterText(state, 2, "", kColumns);
    ASSERT_EQ(editor.filterErrors.size(), 2U);

    // Removing row 0 moves the other rows up and clears every message. Their fields now show
    // stored values: -4 and 0.0.
    editor.removeFilter(state, 0);
    EXPECT_EQ(state.filters,
              (std::vector{comparison("year", Comparison::lessThan, Scalar::integer(-4)),
                           comparison("score", Comparison::equal, Scalar::double_(0.0))}));
    EXPECT_TRUE(editor.filterErrors.empty());
    EXPECT_EQ(editor.filterText(state, 0), "-4");
    EXPECT_EQ(editor.filterText(state, 1), "0.0");
}

TEST_F(VisualizationFilterEditorStateTest, ShowsStoredValuesAsText)
{
    const State state = stateWith({comparison("venue", Comparison::equal, Scalar::string(" Cell ")),
                                   comparison("year", Comparison::equal, Scalar::integer(-2021)),
                                   comparison("score", Comparison::equal, Scalar::double_(2.5)),
                                   comparison("score", Comparison::equal, Scalar::double_(1e300)),
                                   comparison("open", Comparison::equal, Scalar::boolean(true)),
                                   comparison("venue", Comparison::equal, Scalar::null())});
    // Each row's expected text: the string with its spaces, the integer, two doubles, the Boolean,
    // and an empty field for null.
    const std::string shown[] = {" Cell ", "-2021", "2.5", "1e+300", "true", ""};
    for (std::size_t index = 0; index < std::size(shown); ++index)
        EXPECT_EQ(editor.filterText(state, index), shown[index]) << index;
}

TEST_F(VisualizationFilterEditorStateTest, AFilterGroupFromASavedChartStaysInPlaceAndIsNotEdited)
{
    // An any group of two comparisons, which no row edit treats as a comparison.
    const VisualizationFilter group =
        VisualizationFilter::any({comparison("year", Comparison::equal, Scalar::integer(2021)),
                                  comparison("open", Comparison::equal, Scalar::boolean(true))});
    State state = stateWith({group});
    const State before = state;

    // Every row edit at index 0 is ignored, so the state equals its copy, no draft or message is
    // kept, and the row shows empty text.
    editor.setFilterField(state, 0, "venue", kColumns);
    editor.setFilterText(state, 0, "abc", kColumns);
    editor.setFilterMissing(state, 0, true, kColumns);
    editor.restoreFilterValue(state, 0, kColumns);
    editor.setFilterOperation(state, 0, Comparison::notEqual);
    EXPECT_EQ(state, before);
    EXPECT_TRUE(editor.filterDrafts.empty());
    EXPECT_TRUE(editor.filterErrors.empty());
    EXPECT_EQ(editor.filterText(state, 0), "");
}

} // namespace
} // namespace quillbrae
