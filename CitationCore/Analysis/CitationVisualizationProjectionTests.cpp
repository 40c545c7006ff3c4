/*
 * Tests CitationVisualizationProjection::project: the column names and row values for one full and
 * one bare record, independence from record order, that the id never reaches a row, and the empty
 * case. It also checks that the projected rows, unlike the records JSON, can be profiled by
 * LocalDatasetAnalyzer.
 */
#include "Analysis/CitationVisualizationProjection.h"

#include "Analysis/CitationAnalysisRecordBuilder.h"
#include "Analysis/LocalDatasetAnalysisError.h"
#include "Analysis/LocalDatasetAnalyzer.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace quillbrae {
namespace {

// A record with only id, title and the two required type texts; every other field keeps its
// default.
CitationAnalysisRecord record(std::string id, std::string title)
{
    CitationAnalysisRecord result;
    result.id = std::move(id);
    result.title = std::move(title);
    result.contentType = "application/pdf";
    result.category = "pdf";
    return result;
}

std::vector<CitationAnalysisRecord> sampleRecords()
{
    // Chosen for edge cases: a padded venue, a blank publisher, three authors, two identifiers and
    // a duplicate hash that has no column.
    CitationAnalysisRecord full = record("b0000000-0000-4000-8000-000000000002", "Deep Sets");
    full.authors = {"Zaheer, M.", "Kottur, S.", "Ravanbakhsh, S."};
    full.year = 2017;
    full.venue = " NeurIPS ";
    full.publisher = "   ";
    full.byteCount = 4096;
    full.identifiers = {{"doi", "10.5555/3294996"}, {"arxiv", "1703.06114"}};
    full.catalogVerified = true;
    full.duplicateGroup = "g1";
    full.duplicateSHA = "ab12";
    // Listed second, but its "a" id sorts first, so it becomes row 0.
    CitationAnalysisRecord bare = record("a0000000-0000-4000-8000-000000000001", "On Sets");
    return {full, bare};
}

TEST(CitationVisualizationProjection, MakesOneRowPerRecordOrderedByID)
{
    // A default-constructed stop token can never be stopped.
    const CitationVisualizationProjection projection = CitationVisualizationProjection::project(sampleRecords(), {});
    const TabularDataset& dataset = projection.dataset;
    std::vector<std::string> names;
    for (const TabularColumn& column : dataset.columns())
        names.push_back(column.name);
    EXPECT_EQ(names,
              (std::vector<std::string>{"title", "year", "venue", "publisher", "contentType", "category", "byteCount",
                                        "authorCount", "identifierCount", "catalogVerified", "duplicateGroup",
                                        "citationCount"}));
    ASSERT_EQ(dataset.rows().size(), 2u);
    // The absent year, venue, publisher and duplicate group are null; byte count and both counts
    // are 0, and citationCount is 1, as in every row.
    const TabularRow expectedBare = {TabularValue::string("On Sets"),
                                     TabularValue::null(),
                                     TabularValue::null(),
                                     TabularValue::null(),
                                     TabularValue::string("application/pdf"),
                                     TabularValue::string("pdf"),
                                     TabularValue::integer(0),
                                     TabularValue::integer(0),
                                     TabularValue::integer(0),
                                     TabularValue::boolean(false),
                                     TabularValue::null(),
                                     TabularValue::integer(1)};
    // The venue keeps its spaces, the blank publisher turns null, and the counts are 3 authors and
    // 2 identifiers.
    const TabularRow expectedFull = {TabularValue::string("Deep Sets"),
                                     TabularValue::integer(2017),
                                     TabularValue::string(" NeurIPS "),
                                     TabularValue::null(),
                                     TabularValue::string("application/pdf"),
                                     TabularValue::string("pdf"),
                                     TabularValue::integer(4096),
                                     TabularValue::integer(3),
                                     TabularValue::integer(2),
                                     TabularValue::boolean(true),
                                     TabularValue::string("g1"),
                                     TabularValue::integer(1)};
    EXPECT_EQ(dataset.rows()[0], expectedBare);
    EXPECT_EQ(dataset.rows()[1], expectedFull);
    // The stored hash is the dataset's own canonical hash, not the scope hash of the records.
    EXPECT_EQ(projection.contentHash, dataset.canonicalHash({}));
}

TEST(CitationVisualizationProjection, IsIndependentOfRecordOrder)
{
    std::vector<CitationAnalysisRecord> records = sampleRecords();
    const auto projection = CitationVisualizationProjection::project(records, {});
    // Reversing puts the bare record first in the input; rows and hash stay the same.
    std::reverse(records.begin(), records.end());
    EXPECT_EQ(CitationVisualizationProjection::project(records, {}), projection);
}

TEST(CitationVisualizationProjection, RecordsDifferingOnlyInIDGiveEqualRows)
{
    // Ids need not be UUIDs here; since no column holds the id, the two rows are equal even though
    // the ids differ.
    const auto projection = CitationVisualizationProjection::project({record("b", "Same"), record("a", "Same")}, {});
    ASSERT_EQ(projection.dataset.rows().size(), 2u);
    EXPECT_EQ(projection.dataset.rows()[0], projection.dataset.rows()[1]);
}

TEST(CitationVisualizationProjection, NoRecordsGiveTheTwelveColumnsAndNoRows)
{
    // Without records the twelve columns are still declared, and the hash is still taken.
    const auto projection = CitationVisualizationProjection::project({}, {});
    EXPECT_EQ(projection.dataset.columns().size(), 12u);
    EXPECT_TRUE(projection.dataset.rows().empty());
    EXPECT_EQ(projection.contentHash, projection.dataset.canonicalHash({}));
}

TEST(CitationVisualizationProjection, IsTheTableThroughWhichAScopeIsProfiled)
{
    // The records JSON nests authors and identifiers, which the analyzer's importer refuses; the
    // projection's rows are flat, so they are what a citation scope is profiled through.
    const std::vector<CitationAnalysisInput> inputs = {
        {*UUID::parse("b0000000-0000-4000-8000-000000000002"),
         "Deep Sets",
         {"Zaheer, M."},
         2017,
         "NeurIPS",
         "application/pdf",
         {{"doi", "10.5555/3294996"}},
         std::nullopt,
         true},
    };
    const CitationAnalysisScope scope = CitationAnalysisRecordBuilder::build(inputs);
    try {
        // Profiling the records JSON directly fails as malformed input; the lambda ignores the
        // values it is passed.
        LocalDatasetAnalyzer::profile(scope.recordsJSON, "citations", [](double) {}, {});
        ADD_FAILURE() << "profiled nested records";
    } catch (const LocalDatasetAnalysisError& error) {
        EXPECT_EQ(error.kind(), LocalDatasetAnalysisError::Kind::malformedInput);
    }
    const auto projection = CitationVisualizationProjection::project(scope.records, {});
    // The projection's rows, written as Talvik rows, profile into one row whose schema has all
    // twelve columns.
    const TalvikContract contract =
        LocalDatasetAnalyzer::profile(projection.dataset.talvikRowsJSON({}), "citations", [](double) {}, {});
    EXPECT_EQ(contract.descriptor()->rowCount, 1);
    // citationCount, an integer column, is profiled as numeric.
    EXPECT_EQ(contract.descriptor()->schema.at("citationCount"), TalvikColumnKind::numeric);
    EXPECT_EQ(contract.descriptor()->schema.size(), 12u);
}

} // namespace
} // namespace quillbrae
