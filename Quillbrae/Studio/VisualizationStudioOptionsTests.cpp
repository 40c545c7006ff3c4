/*
 * Checks that each picker list has the expected labels and values in order, that each template's
 * mapping channels match both the expected titles and its channel rules' allowed set, which
 * comparisons filters offer for each value type, and how a version label reads when the default
 * locale is German.
 */
#include "Studio/VisualizationStudioOptions.h"

#include "ResearchEntities/DatasetVersionEntity.h"
#include "Studio/VisualizationStudioState.h"
#include "Visualization/VisualizationChannelRules.h"

#include <QLocale>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

namespace quillbrae {
namespace {

using Channel = VisualizationChannel;
using Comparison = VisualizationComparison;
using Operation = VisualizationAggregationOperation;
using Root = VisualizationPaletteRoot;
using ::testing::ElementsAre;

TEST(VisualizationStudioOptions, PickersOfferTheirChoicesInOrder)
{
    using AggregationChoice = VisualizationStudioOption<std::optional<Operation>>;
    // Whole options are compared through their defaulted operator==, so both label and value must
    // match.
    EXPECT_THAT(aggregationOptions(),
                ElementsAre(AggregationChoice{"None", std::nullopt}, AggregationChoice{"Count", Operation::count},
                            AggregationChoice{"Sum", Operation::sum}, AggregationChoice{"Mean", Operation::mean},
                            AggregationChoice{"Minimum", Operation::minimum},
                            AggregationChoice{"Maximum", Operation::maximum}));

    using DirectionChoice = VisualizationStudioOption<VisualizationSortDirection>;
    EXPECT_THAT(sortDirectionOptions(),
                ElementsAre(DirectionChoice{"Ascending", VisualizationSortDirection::ascending},
                            DirectionChoice{"Descending", VisualizationSortDirection::descending}));

    using PaletteChoice = VisualizationStudioOption<VisualizationPalette>;
    EXPECT_THAT(paletteOptions(),
                ElementsAre(PaletteChoice{"Blue", VisualizationPalette::singleRoot(Root::blue)},
                            PaletteChoice{"Gold", VisualizationPalette::singleRoot(Root::gold)},
                            PaletteChoice{"Blue and orange", VisualizationPalette::twoRoot(Root::blue, Root::orange)}));

    // Every column, whatever its type, in column order, after the choice of no field.
    using FieldChoice = VisualizationStudioOption<std::string>;
    // Three columns of different types, one name containing '&', show that every type is offered
    // and names pass through unchanged.
    const std::vector<TabularColumn> columns{
        {"year", TabularType::integer}, {"R&D", TabularType::string}, {"open", TabularType::boolean}};
    EXPECT_THAT(fieldOptions(columns, "Choose field"),
                ElementsAre(FieldChoice{"Choose field", ""}, FieldChoice{"year", "year"}, FieldChoice{"R&D", "R&D"},
                            FieldChoice{"open", "open"}));
    // With no columns, only the no-field choice remains.
    EXPECT_EQ(labelsOf(fieldOptions({}, "None")), QStringList{"None"});
}

TEST(VisualizationStudioOptions, EachTemplateOffersExactlyTheChannelsItAllowsInItsOwnOrder)
{
    struct Case {
        VisualizationTemplate chartTemplate;
        QStringList titles;
    };
    // The title lists pin the order; the set check below pins membership against channelRules.
    const Case cases[] = {
        {VisualizationTemplate::bar, {"X", "Y", "Color", "Label"}},
        {VisualizationTemplate::line, {"X", "Y", "Color", "Label"}},
        {VisualizationTemplate::scatter, {"X", "Y", "Color", "Size", "Label"}},
        {VisualizationTemplate::heatmap, {"X", "Y", "Color", "Label"}},
        {VisualizationTemplate::treemap, {"Label", "Size", "Color"}},
        {VisualizationTemplate::network, {"Source", "Target", "Label", "Color", "Size"}},
    };
    for (const Case& c : cases) {
        // Puts the template's raw value into any failure message from this iteration.
        SCOPED_TRACE(rawValue(c.chartTemplate));
        const std::vector<Channel> channels = mappingChannels(c.chartTemplate);
        QStringList titles;
        for (const Channel channel : channels)
            titles << channelTitle(channel);
        EXPECT_EQ(titles, c.titles);
        const auto allowed = channelRules(c.chartTemplate).allowed;
        // Sets ignore order and duplicates, so this proves membership only; the titles above prove
        // order.
        EXPECT_EQ(std::set<Channel>(channels.begin(), channels.end()),
                  std::set<Channel>(allowed.begin(), allowed.end()));
    }
}

TEST(VisualizationStudioOptions, FiltersOfferTheComparisonsOfTheirValueInOrder)
{
    struct Case {
        TabularType type;
        bool isNull;
        std::vector<Comparison> offered;
    };
    // Integers and doubles share these six comparisons.
    const std::vector<Comparison> numeric{Comparison::equal,       Comparison::notEqual,
                                          Comparison::lessThan,    Comparison::lessThanOrEqual,
                                          Comparison::greaterThan, Comparison::greaterThanOrEqual};
    // A missing value narrows every type to equal and not equal; only a present string also offers
    // contains.
    const Case cases[] = {
        {TabularType::string, false, {Comparison::equal, Comparison::notEqual, Comparison::contains}},
        {TabularType::integer, false, numeric},
        {TabularType::double_, false, numeric},
        {TabularType::boolean, false, {Comparison::equal, Comparison::notEqual}},
        {TabularType::string, true, {Comparison::equal, Comparison::notEqual}},
        {TabularType::integer, true, {Comparison::equal, Comparison::notEqual}},
    };
    for (const Case& c : cases) {
        // The trace marks missing values, so the string cases with and without a value can be told
        // apart.
        SCOPED_TRACE(std::string(rawValue(c.type)) + (c.isNull ? " missing" : ""));
        // supportedComparisons is static, so no state is built for this check.
        EXPECT_EQ(VisualizationStudioState::supportedComparisons(c.type, c.isNull), c.offered);
    }
}

TEST(VisualizationStudioOptions, AVersionReadsWithItsNumberAndRowsUngroupedInAnyLocale)
{
    // The default locale is saved before the override and restored at the end. The EXPECT checks
    // do not abort the test, so the restore still runs after a failed check.
    const QLocale previous;
    // German formatting groups thousands with a dot, so any digit grouping would show as
    // "1.234.567" and fail the third case.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    struct Case {
        std::int64_t number;
        std::optional<std::int64_t> rows;
        QString shown;
    };
    // The second case checks the 0 shown when the row count is missing.
    const Case cases[] = {
        {2, 1250, "Version 2 \u00B7 1250 rows"},
        {4, std::nullopt, "Version 4 \u00B7 0 rows"},
        {12, 1234567, "Version 12 \u00B7 1234567 rows"},
    };
    for (const Case& c : cases) {
        // Only the version number and the row count take part in the label.
        DatasetVersionEntity version(nullptr, c.number, QString());
        version.setRowCount(c.rows);
        EXPECT_EQ(versionOption(version), c.shown);
    }
    QLocale::setDefault(previous);
}

} // namespace
} // namespace quillbrae
