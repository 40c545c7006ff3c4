/*
 * Checks the discoverer's caption recognition, grid reading, list of unread tables, line
 * splitting, ordering and cancellation, and the candidate's identity and JSON round trip. The
 * helpers build every artifact with source hash H1 and read it as document D1. figure and table
 * build the candidates the discoverer is expected to return, writing its confidences and method
 * names out as literals. Most cases put their text on page 3 through discoverOnPage, and expected
 * grids come from textTable with every column text.
 */
#include "Synthesis/StudyArtifactDiscoverer.h"

#include "JSONRecordReading.h"
#include "Platform/Cancellation.h"
#include "Platform/JSONWriter.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillbrae {
namespace {

// A default stop token has no stop state, so it is never stopped.
std::vector<StudyArtifactCandidate> discover(std::vector<DocumentPageText> pages, std::stop_token stopToken = {})
{
    const DocumentTextArtifact artifact{.sourceHash = "H1", .pages = std::move(pages)};
    return StudyArtifactDiscoverer{}.discover("D1", artifact, std::move(stopToken));
}

std::vector<StudyArtifactCandidate> discoverOnPage(std::string text)
{
    // Page 3 matches the default page of figure and the fixed page of table.
    return discover({{3, std::move(text)}});
}

// Builds the grid the way the discoverer does: each header name becomes a string column and each
// cell a string value, so found and expected tables can compare equal.
TabularDataset textTable(const std::vector<std::string>& header, const std::vector<std::vector<std::string>>& cells)
{
    std::vector<TabularColumn> columns;
    for (const std::string& name : header)
        columns.push_back({name, TabularType::string});
    std::vector<TabularRow> rows;
    for (const auto& row : cells) {
        TabularRow& values = rows.emplace_back();
        for (const std::string& cell : row)
            values.push_back(TabularValue::string(cell));
    }
    return TabularDataset{std::move(columns), std::move(rows), {}};
}

StudyArtifactCandidate figure(std::string label, std::string caption, std::int64_t page = 3)
{
    // The confidence and method repeat the discoverer's figure constants as literals, so changing
    // those constants makes these expectations fail.
    return {"D1",
            "H1",
            page,
            StudyArtifactKind::figure,
            std::move(label),
            std::move(caption),
            0.95,
            "caption-pattern-v2",
            std::nullopt};
}

StudyArtifactCandidate table(std::string label, std::string caption, TabularDataset dataset)
{
    return {"D1",
            "H1",
            3,
            StudyArtifactKind::table,
            std::move(label),
            std::move(caption),
            0.9,
            "caption-pipe-grid-v2",
            std::move(dataset)};
}

// One caption line, with a grid below it so that table captions yield a candidate too.
struct CaptionCase {
    std::string_view line;
    std::optional<StudyArtifactKind> kind;
    std::string_view label;
    std::string_view caption;
};

// Rows without a kind expect no candidate. Lower-case "iv" and "IIII" fail the Roman-numeral
// check, "123ab" has two letters after its digits, "Figure2" lacks the required white space, and
// "See Figure 2" does not begin with the keyword. In "Figure 1.2 Results" the token stops at the
// word boundary before the dot; the optional dot is consumed, leaving "2 Results".
const CaptionCase kCaptionCases[] = {
    {"Figure IV. Flow of participants", StudyArtifactKind::figure, "Figure IV", "Flow of participants"},
    {"TABLE 3: Outcomes", StudyArtifactKind::table, "Table 3", "Outcomes"},
    {"table 2a: x", StudyArtifactKind::table, "Table 2a", "x"},
    {"fIgUrE 12b", StudyArtifactKind::figure, "Figure 12b", ""},
    {"Figure S1 Supplementary data", StudyArtifactKind::figure, "Figure S1", "Supplementary data"},
    {"Table s2a. Sensitivity", StudyArtifactKind::table, "Table s2a", "Sensitivity"},
    {"Figure XII:Timeline", StudyArtifactKind::figure, "Figure XII", "Timeline"},
    {"Figure MCMXC", StudyArtifactKind::figure, "Figure MCMXC", ""},
    {" \t\u00a0Figure 2 \t Caption with spaces \u3000", StudyArtifactKind::figure, "Figure 2", "Caption with spaces"},
    {"Figure 1.2 Results", StudyArtifactKind::figure, "Figure 1", "2 Results"},
    {"Figure 7 .: odd", StudyArtifactKind::figure, "Figure 7", ": odd"},
    {"figure iv", std::nullopt, "", ""},
    {"Table IIII", std::nullopt, "", ""},
    {"Table A", std::nullopt, "", ""},
    {"Tables 2", std::nullopt, "", ""},
    {"Figure 123ab", std::nullopt, "", ""},
    {"Figure S", std::nullopt, "", ""},
    {"Figure2", std::nullopt, "", ""},
    {"See Figure 2", std::nullopt, "", ""},
    {"Figure 2-3", StudyArtifactKind::figure, "Figure 2", "-3"},
};

TEST(StudyArtifactDiscoverer, FindsCaptionLinesByTheirLabelToken)
{
    for (const CaptionCase& c : kCaptionCases) {
        // Every line gets the same two-line grid so a table caption yields a candidate; below a
        // figure caption the grid lines are visited but are not captions.
        const auto candidates = discoverOnPage(std::string{c.line} + "\na | b\n1 | 2");
        if (!c.kind) {
            EXPECT_TRUE(candidates.empty()) << c.line;
            continue;
        }
        ASSERT_EQ(candidates.size(), 1u) << c.line;
        EXPECT_EQ(candidates[0].kind(), *c.kind) << c.line;
        EXPECT_EQ(candidates[0].label(), c.label) << c.line;
        EXPECT_EQ(candidates[0].caption(), c.caption) << c.line;
    }
}

TEST(StudyArtifactDiscoverer, TableCaptionTakesThePipeGridBelowIt)
{
    EXPECT_EQ(discoverOnPage("TABLE 3: Outcomes\na | b\n1 | 2"),
              std::vector{table("Table 3", "Outcomes", textTable({"a", "b"}, {{"1", "2"}}))});
    // Empty inner and outer data cells stay empty texts; the grid ends at a line without a pipe.
    EXPECT_EQ(discoverOnPage("Intro\nTable 1 Baseline\n  Arm |Age| n \nA||3\n|x|\nB | 40 |\nAfterwards"),
              std::vector{table("Table 1", "Baseline",
                                textTable({"Arm", "Age", "n"}, {{"A", "", "3"}, {"", "x", ""}, {"B", "40", ""}}))});
    // Header cells that differ only in letter case make distinct columns.
    EXPECT_EQ(discoverOnPage("Table 2\nName | name\nx | y"),
              std::vector{table("Table 2", "", textTable({"Name", "name"}, {{"x", "y"}}))});
}

struct GridCase {
    const char* name;
    std::string_view text;
};

// Every case has the caption "Table 1". Outer pipes and "x | x" make the dataset constructor
// reject the header, and gridTable turns that into no table. "Table 2 | x" is itself a caption, so
// the grid stops after one row.
const GridCase kNoTableCases[] = {
    {"no grid", "Table 1 Alone\nplain text"},
    {"caption at the end", "Table 1 Alone"},
    {"blank line before the grid", "Table 1\n\na | b\n1 | 2"},
    {"grid of one line", "Table 1\na | b"},
    {"rows of different widths", "Table 1\na | b\n1 | 2 | 3"},
    {"outer pipes give an empty header cell", "Table 1\n| a | b |\n| 1 | 2 |"},
    {"repeated header", "Table 1\nx | x\n1 | 2"},
    {"grid ended by a caption", "Table 1\na | b\nTable 2 | x"},
};

TEST(StudyArtifactDiscoverer, TableCaptionWithoutAUsableGridYieldsNothing)
{
    for (const GridCase& c : kNoTableCases)
        EXPECT_TRUE(discoverOnPage(std::string{c.text}).empty()) << c.name;
}

TEST(StudyArtifactDiscoverer, NamesTheTableCaptionsItCouldNotRead)
{
    const StudyArtifactDiscoverer discoverer;
    for (const GridCase& c : kNoTableCases) {
        const DocumentTextArtifact artifact{.sourceHash = "H1", .pages = {{3, std::string{c.text}}}};
        const auto unread = discoverer.unreadTables(artifact, {});
        // Only the first entry is checked: in the last case "Table 2 | x" is a table caption with
        // no grid below it, so it is listed second.
        ASSERT_FALSE(unread.empty()) << c.name;
        EXPECT_EQ(unread.front().pageNumber, 3) << c.name;
        EXPECT_EQ(unread.front().label, "Table 1") << c.name;
    }
    // A typeset table: its cells stand apart in the text, with nothing between them to split on.
    // Tables that were read, figures and pages below 1 are not listed.
    const DocumentTextArtifact typeset{
        .sourceHash = "H1",
        .pages = {{2, "Table 1: Doses\nArm Dose n\nA 10 mg 12\nB 20 mg 11"},
                  {0, "Table 9 Never\nx y"},
                  {4, "Figure 2 Flow\nTable 3 Read\na | b\n1 | 2\nTABLE 4. Typeset too\n"}}};
    EXPECT_EQ(
        discoverer.unreadTables(typeset, {}),
        (std::vector<StudyArtifactDiscoverer::UnreadTable>{{2, "Table 1", "Doses"}, {4, "Table 4", "Typeset too"}}));
    // A stop requested before the call throws at the check before the first page.
    std::stop_source source;
    source.request_stop();
    EXPECT_THROW(discoverer.unreadTables(typeset, source.get_token()), CancellationError);
}

TEST(StudyArtifactDiscoverer, CaptionRightBelowATableCaptionIsVisitedInItsTurn)
{
    // "Table 1" finds no grid because the next line is a caption, and its caption is passed over.
    // "Table 2" then takes the grid, which "Figure 3" ends because it has no pipe.
    EXPECT_EQ(
        discoverOnPage("Table 1 First\nTable 2 Second\na | b\n1 | 2\nFigure 3 Third"),
        (std::vector{table("Table 2", "Second", textTable({"a", "b"}, {{"1", "2"}})), figure("Figure 3", "Third")}));
}

TEST(StudyArtifactDiscoverer, EveryNewlineCharacterEndsALineAndCRLFEndsOne)
{
    const TabularDataset grid = textTable({"a", "b"}, {{"1", "2"}});
    // Each separator, including U+0085, U+2028 and U+2029 as multi-byte UTF-8, must split the same
    // four lines. The trailing separator leaves an empty last line that yields nothing.
    for (const std::string_view separator : {"\n", "\r", "\r\n", "\v", "\f", "\u0085", "\u2028", "\u2029"}) {
        const std::string text = "Figure 1 Flow" + std::string{separator} + "Table 2 Data" + std::string{separator}
            + "a | b" + std::string{separator} + "1 | 2" + std::string{separator};
        EXPECT_EQ(discoverOnPage(text), (std::vector{figure("Figure 1", "Flow"), table("Table 2", "Data", grid)}))
            << "separator of " << separator.size() << " bytes";
    }
    // A line feed after a carriage return that ends a line on its own is a blank line.
    EXPECT_EQ(discoverOnPage("Table 2 Data\n\r\na | b\n1 | 2"), std::vector<StudyArtifactCandidate>{});
}

TEST(StudyArtifactDiscoverer, KeepsPageAndLineOrderAndRepeatsAndSkipsPagesBelowOne)
{
    // Duplicates are kept, and pages stay in stored order even when page 1 follows page 2. Pages 0
    // and -4 are skipped whole, including the readable table on page 0.
    const auto candidates = discover({{2, "Figure 1 Same\nFigure 1 Same"},
                                      {0, "Figure 9 Never\nTable 9\na | b\n1 | 2"},
                                      {-4, "Figure 8 Never"},
                                      {1, "Figure 2 Later page, earlier number"}});
    ASSERT_EQ(candidates.size(), 3u);
    EXPECT_EQ(candidates[0], figure("Figure 1", "Same", 2));
    EXPECT_EQ(candidates[1], candidates[0]);
    EXPECT_EQ(candidates[2], figure("Figure 2", "Later page, earlier number", 1));
}

TEST(StudyArtifactDiscoverer, StopsWhenCancelled)
{
    std::stop_source source;
    source.request_stop();
    EXPECT_THROW(discover({{1, "Figure 1"}}, source.get_token()), CancellationError);
}

TEST(StudyArtifactCandidate, IdentityJoinsTheNamingFieldsOnly)
{
    const auto candidate = table("Table 2", "Baseline", textTable({"a", "b"}, {{"1", "2"}}));
    EXPECT_EQ(candidate.identity(), "D1|H1|3|table|Table 2|Baseline");
    // Differs only in the fields left out of the identity, so the identities match while the
    // candidates compare unequal.
    const StudyArtifactCandidate other{"D1", "H1",     3,           StudyArtifactKind::table, "Table 2", "Baseline",
                                       0.5,  "manual", std::nullopt};
    EXPECT_EQ(other.identity(), candidate.identity());
    EXPECT_NE(other, candidate);
    // An empty caption still gets its separator, leaving a trailing bar.
    EXPECT_EQ(figure("Figure 1", "", 12).identity(), "D1|H1|12|figure|Figure 1|");
}

TEST(StudyArtifactCandidate, EncodesItsFieldsAndReadsThemBack)
{
    const auto withTable = table("Table 2", "Baseline", textTable({"a", "b"}, {{"1", "2"}}));
    // Keys come out in the order toJSON sets them, since ordered_json keeps insertion order. The
    // table nests its columns, then its rows of typed values.
    EXPECT_EQ(
        encodeJSON(withTable.toJSON()),
        R"({"identity":"D1|H1|3|table|Table 2|Baseline","documentID":"D1","sourceHash":"H1","pageNumber":3,)"
        R"("kind":"table","label":"Table 2","caption":"Baseline","confidence":0.9,"method":"caption-pipe-grid-v2",)"
        R"("table":{"columns":[{"name":"a","type":"string"},{"name":"b","type":"string"}],)"
        R"("rows":[[{"type":"string","value":"1"},{"type":"string","value":"2"}]]}})");
    EXPECT_EQ(readRecord<StudyArtifactCandidate>(encodeJSON(withTable.toJSON())), withTable);

    const auto withoutTable = figure("Figure 1", "Flow");
    EXPECT_FALSE(withoutTable.toJSON().contains("table"));
    EXPECT_EQ(readRecord<StudyArtifactCandidate>(encodeJSON(withoutTable.toJSON())), withoutTable);
}

struct CandidateDecodingCase {
    const char* name;
    std::string_view json;
    std::optional<JSONReadError::Kind> failure;
};

// The first case reads although its identity matches no derivation and it carries an extra "state"
// key. "Figure" fails because raw values are matched exactly. A "table" of [] is present but not
// an object.
const CandidateDecodingCase kCandidateDecodingCases[] = {
    {"stored identity kept, other keys ignored",
     R"({"identity":"anything","documentID":"D","sourceHash":"H","pageNumber":1,"kind":"figure","label":"Figure 1",)"
     R"("caption":"","confidence":1,"method":"m","table":null,"state":"accepted"})",
     std::nullopt},
    {"kind other than table and figure",
     R"({"identity":"i","documentID":"D","sourceHash":"H","pageNumber":1,"kind":"Figure","label":"Figure 1",)"
     R"("caption":"","confidence":1,"method":"m"})",
     JSONReadError::Kind::invalidValue},
    {"missing caption",
     R"({"identity":"i","documentID":"D","sourceHash":"H","pageNumber":1,"kind":"figure","label":"Figure 1",)"
     R"("confidence":1,"method":"m"})",
     JSONReadError::Kind::keyNotFound},
    {"missing identity",
     R"({"documentID":"D","sourceHash":"H","pageNumber":1,"kind":"figure","label":"Figure 1",)"
     R"("caption":"","confidence":1,"method":"m"})",
     JSONReadError::Kind::keyNotFound},
    {"table that is not an object",
     R"({"identity":"i","documentID":"D","sourceHash":"H","pageNumber":1,"kind":"table","label":"Table 1",)"
     R"("caption":"","confidence":1,"method":"m","table":[]})",
     JSONReadError::Kind::typeMismatch},
};

TEST(StudyArtifactCandidate, DecodingRequiresEveryKeyButTheTable)
{
    for (const CandidateDecodingCase& c : kCandidateDecodingCases)
        EXPECT_EQ(readFailure<StudyArtifactCandidate>(c.json), c.failure) << c.name;
    // The stored "anything" is kept rather than rebuilt as "D|H|1|figure|Figure 1|".
    EXPECT_EQ(readRecord<StudyArtifactCandidate>(kCandidateDecodingCases[0].json).identity(), "anything");
}

} // namespace
} // namespace quillbrae
