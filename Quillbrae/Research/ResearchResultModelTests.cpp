/*
 * Checks the result model against contracts built in memory and against documents made outside a
 * store or in a temporary one. Helpers build a profile contract from column profiles with fixed
 * alerts, engine and a three-row descriptor, then encode it canonically before the model reads it.
 * Table-driven cases cover decoding, list-field splitting, name normalising, the field mapping,
 * drillability, the drill-down filters and duplicate counts. A fixture gives a project one
 * accepted document in a temporary store. Per case it makes a fresh completed run of the current
 * scope, changes one thing and checks whether the run can be visualised.
 */
#include "Research/ResearchResultModel.h"

#include "ResearchEntities/DatasetEntity.h"
#include "ResearchEntities/DatasetVersionEntity.h"
#include "ResearchEntities/ProjectCitationScope.h"
#include "TemporaryAppStore.h"

#include "Analysis/TalvikContractError.h"
#include "Platform/JSONReader.h"
#include "Platform/JSONWriter.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace quillbrae {
namespace {

using Selection = ResearchResultModel::Selection;
using Distribution = ResearchResultModel::Distribution;
using Missing = ResearchResultModel::Missing;
using Duplicates = ResearchResultModel::Duplicates;

// One column profile as the service writes it, with the counts and details given.
nlohmann::json column(const std::string& name, int count, int nullCount, const std::string& details)
{
    // A base profile whose name, counts and details each test overwrites.
    nlohmann::json profile = parseJSON(R"({"kind":"categorical","uniqueCount":1,"nullRate":0,"stats":{},
        "alerts":[]})");
    profile["name"] = name;
    profile["count"] = count;
    profile["nullCount"] = nullCount;
    // Details are parsed from text, so a case can give any JSON, including a "topValues" that is
    // not an array.
    profile["details"] = parseJSON(details);
    return profile;
}

nlohmann::json profileContract(const std::vector<nlohmann::json>& columns)
{
    // The alert codes are out of alphabetical order, so the expected alerts show the model keeps
    // the contract's order rather than sorting.
    nlohmann::json contract = parseJSON(R"({"contractVersion":1,"kind":"dataset_profile","provenance":{},
        "options":{},"engine":{"name":"quillbrae-local","version":"1.0.0"},"columns":[],
        "alerts":[{"level":"warn","code":"b.second","message":"Second."},
                  {"level":"info","code":"a.first","message":"First."}],
        "descriptor":{"source":"citations.json","rowCount":3,"schema":{}}})");
    for (const auto& profile : columns)
        contract["columns"].push_back(profile);
    return contract;
}

std::string bytes(const nlohmann::json& contract)
{
    // Canonical bytes are what the constructor decodes, the same path a stored result takes.
    return encodeCanonicalJSON(contract);
}

TEST(ResearchResultModel, ReadsCountsCompletenessAlertsTopValuesAndTheEngine)
{
    // Authors has count 5 with 7 nulls, which tests the clamp to 0 present. Of year's six elements
    // only "2019" and the object with a string value are readable.
    const nlohmann::json contract = profileContract({
        column("authors", 5, 7,
               R"({"topValues":[{"value":"Ada Lovelace","count":2},{"value":"Grace Hopper","count":1}]})"),
        // Plain strings are read as well; anything without a text value is skipped.
        column("year", 3, 1,
               R"({"topValues":["2019",{"value":"2021","count":1},7,{"count":3},{"value":5,"count":1},null]})"),
        column("venue", 3, 0, R"({"temporalRange":{"first":"a","last":"b"}})"),
        column("publisher", 3, 3, R"({"topValues":"Example Press"})"),
        column("title", 3, 0, R"({"topValues":[]})"),
        column("category", 3, 0, R"({"topValues":[true,[]]})"),
    });
    const ResearchResultModel model(bytes(contract));

    // Three rows, taken from the helper's descriptor.
    EXPECT_EQ(model.rowCount, 3);
    EXPECT_EQ(model.engine, "quillbrae-local 1.0.0");
    EXPECT_EQ(model.completeness,
              (std::vector<ResearchCompleteness>{{"authors", 0, 5},
                                                 {"year", 2, 3},
                                                 {"venue", 3, 3},
                                                 {"publisher", 0, 3},
                                                 {"title", 3, 3},
                                                 {"category", 3, 3}}));
    EXPECT_EQ(model.alerts, (std::vector<TalvikAlert>{{"warn", "b.second", "Second."}, {"info", "a.first", "First."}}));
    // Venue has no "topValues" and publisher's is a string, so neither has an entry; title's empty
    // array and category's array of unreadable elements give empty lists.
    EXPECT_EQ(model.distributions,
              (std::map<QString, QStringList>{{"authors", {"Ada Lovelace", "Grace Hopper"}},
                                              {"year", {"2019", "2021"}},
                                              {"title", {}},
                                              {"category", {}}}));
}

// The authors and identifiers of one citation reach the service joined into one text; their top
// values are the entries, ranked by the rows they stand in, so that each is a value a document holds.
TEST(ResearchResultModel, AListFieldsTopValuesAreItsEntries)
{
    struct Case {
        const char* field;
        const char* topValues;
        QStringList expected;
    };
    // Authors: "Bo Chen" and "Ada Lovelace" both reach 3 and keep first-seen order, "Cy Young" has
    // 1. Identifiers: "123" sums to 2 and moves ahead of "10.1000/one". "Author" is split like
    // "authors", and its blank entry is dropped.
    const Case cases[] = {
        {"authors",
         R"([{"value":"Bo Chen; Ada Lovelace","count":2},{"value":"Ada Lovelace","count":1},
             {"value":"Cy Young; Bo Chen","count":1}])",
         {"Bo Chen", "Ada Lovelace", "Cy Young"}},
        {"Author", R"([{"value":"Ada; ; Bo","count":1}])", {"Ada", "Bo"}},
        {"identifiers",
         R"([{"value":"10.1000/one; 123","count":1},{"value":"123","count":1}])",
         {"123", "10.1000/one"}},
        // Any other field keeps its values whole.
        {"venue", R"([{"value":"Letters; Notes","count":1}])", {"Letters; Notes"}},
    };
    for (const Case& c : cases) {
        const ResearchResultModel model(
            bytes(profileContract({column(c.field, 3, 0, std::string(R"({"topValues":)") + c.topValues + "}")})));
        // The map is keyed by the column's own name, so "Author" is looked up as written, not
        // normalised.
        EXPECT_EQ(model.distributions.at(c.field), c.expected) << c.field;
    }
}

TEST(ResearchResultModel, ADescriptorWithoutARowCountGivesNoRows)
{
    nlohmann::json contract = profileContract({column("year", 1, 0, "{}")});
    // A null row count must give 0 rather than fail the decode.
    contract["descriptor"]["rowCount"] = nullptr;
    EXPECT_EQ(ResearchResultModel(bytes(contract)).rowCount, 0);
}

TEST(ResearchResultModel, OnlyAValidContractOfColumnProfilesBuildsAModel)
{
    // A valid contract of another kind, whose columns are not profiles, is rejected as malformed.
    const nlohmann::json comparison = parseJSON(R"({"contractVersion":1,"kind":"dataset_comparison",
        "provenance":{},"options":{},"engine":{"name":"quillbrae-local","version":"1.0.0"},
        "columns":[{"name":"x","sideKinds":{"a":"numeric","b":"numeric"},"compatible":true,
                    "profiles":{"a":null,"b":null},"delta":{},"notes":[]}],
        "alerts":[],
        "sides":{"a":{"label":"L","source":"l.json","rowCount":0,"schema":{}},
                 "b":{"label":"R","source":"r.json","rowCount":0,"schema":{}}}})");
    nlohmann::json secondVersion = profileContract({});
    secondVersion["contractVersion"] = 2;
    const struct {
        const char* name;
        std::string bytes;
        TalvikContractError::Kind kind;
    } cases[] = {
        {"a comparison contract", bytes(comparison), TalvikContractError::Kind::malformed},
        {"another contract version", bytes(secondVersion), TalvikContractError::Kind::unsupportedVersion},
        {"no JSON at all", "not a contract", TalvikContractError::Kind::malformed},
    };
    for (const auto& c : cases) {
        try {
            ResearchResultModel model(c.bytes);
            // Reached only when the constructor did not throw, which each case counts as a
            // failure.
            ADD_FAILURE() << c.name << " built a model";
        } catch (const TalvikContractError& error) {
            EXPECT_EQ(error.kind(), c.kind) << c.name;
        }
    }
}

TEST(ResearchResultModel, NormalisedFieldNamesKeepOnlyLowerCasedLetters)
{
    // Non-ASCII letters are kept and lower-cased; digits, spaces, underscores and hyphens are
    // dropped.
    const struct {
        QString field;
        QString normalised;
    } cases[] = {
        {"duplicateSHA", "duplicatesha"},
        {"Duplicate_SHA", "duplicatesha"},
        {"duplicate sha", "duplicatesha"},
        {"contentType", "contenttype"},
        {"DOI", "doi"},
        {"isbn-13", "isbn"},
        {"Ünïcode Föld", "ünïcodeföld"},
        {"2024", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ResearchResultModel::normalizedFieldName(c.field), c.normalised) << c.field.toStdString();
}

// A library document with every field the drill-down reads, outside any store.
std::shared_ptr<DocumentEntity> fullDocument()
{
    // Category "pdf", 123456 bytes and a 64-character hash, which the cases below read back.
    auto document = std::make_shared<DocumentEntity>("a.pdf", "com.adobe.pdf", "pdf", 123456, QString(64, 'a'), 0);
    document->setExtractedTitle("Attention in practice");
    // Blanks, tabs and empty pieces around two names exercise the authors split.
    document->setExtractedAuthor(" Ada Lovelace ;; \t;Charles Babbage\t; ");
    // An empty year is a present value, unlike an empty category or identifier.
    document->setExtractedYear("");
    document->setExtractedContainer("Journal of Examples");
    document->setExtractedPublisher("Example Press");
    // Padded with a space and a newline to test identifier trimming; arXiv is empty and PMID never
    // set, so both are missing.
    document->setExtractedDOI(" 10.1000/one\n");
    document->setExtractedArxiv("");
    document->setExtractedISBN("978-0-00-000000-2");
    document->setEnrichmentSource("crossref");
    return document;
}

TEST(ResearchResultModel, FieldValuesReadTheDocumentFieldBehindEachColumn)
{
    const auto document = fullDocument();
    const auto unverified = fullDocument();
    // The cases expect a document marked for review to read as not catalog-verified.
    unverified->setNeedsReview(true);
    // Empty content type, category and hash and zero bytes, with no extracted fields at all.
    const auto bare = std::make_shared<DocumentEntity>("b.txt", "", "", 0, "", 0);
    const struct {
        QString field;
        const DocumentEntity& document;
        QStringList values;
    } cases[] = {
        {"authors", *document, {"Ada Lovelace", "Charles Babbage"}},
        {"Author", *document, {"Ada Lovelace", "Charles Babbage"}},
        {"authors", *bare, {}},
        {"year", *document, {""}}, // a stored empty text is a present value
        {"year", *bare, {}},
        {"venue", *document, {"Journal of Examples"}},
        {"container", *document, {"Journal of Examples"}},
        {"publisher", *document, {"Example Press"}},
        {"title", *document, {"Attention in practice"}},
        {"category", *document, {"pdf"}},
        {"category", *bare, {}},
        {"contentType", *document, {"com.adobe.pdf"}},
        {"contentType", *bare, {}},
        {"byteCount", *document, {"123456"}},
        {"byteCount", *bare, {"0"}},
        {"identifiers", *document, {"10.1000/one", "978-0-00-000000-2"}},
        {"DOI", *document, {"10.1000/one"}},
        {"doi", *document, {"10.1000/one"}},
        {"arxiv", *document, {}},
        {"pmid", *document, {}},
        {"isbn", *document, {"978-0-00-000000-2"}},
        {"enrichmentSource", *document, {"crossref"}},
        {"catalogVerified", *document, {"true"}},
        {"catalogVerified", *unverified, {"false"}},
        {"catalogVerified", *bare, {"false"}},
        {"duplicateSHA", *document, {QString(64, 'a')}},
        {"Duplicate_SHA", *document, {QString(64, 'a')}},
        {"duplicate sha", *document, {QString(64, 'a')}},
        {"duplicateGroup", *document, {QString(64, 'a')}},
        {"duplicateSHA", *bare, {}},
        {"id", *document, {}},
        {"authorCount", *document, {}},
    };
    // Identifiers give only DOI and ISBN, because arXiv is empty and PMID unset; "id" and
    // "authorCount" map to no field.
    for (const auto& c : cases)
        EXPECT_EQ(ResearchResultModel::fieldValues(c.field, c.document), c.values) << c.field.toStdString();
}

TEST(ResearchResultModel, OnlyFieldsWithDocumentValuesToMissAreDrillable)
{
    // Spelled in mixed case or with an underscore to show the check normalises first.
    for (const QString field : {"authors", "Author", "year", "venue", "container", "publisher", "identifiers", "DOI",
                                "arxiv", "pmid", "isbn", "enrichmentSource", "duplicateSHA", "duplicate_group"})
        EXPECT_TRUE(ResearchResultModel::isDrillableField(field)) << field.toStdString();
    // Fields that always have a value, fields left out of the list, names with no field, and the
    // empty name.
    for (const QString field :
         {"title", "category", "contentType", "byteCount", "catalogVerified", "id", "authorCount", "citationCount", ""})
        EXPECT_FALSE(ResearchResultModel::isDrillableField(field)) << field.toStdString();
}

TEST(ResearchResultModel, TheDrillDownKeepsTheDocumentsTheSelectionNamesInTheirOrder)
{
    // Hashes are short texts here; the code only compares them and checks for emptiness.
    const auto make = [](const QString& name, const QString& sha256) {
        auto document = std::make_shared<DocumentEntity>(name + ".pdf", "com.adobe.pdf", "pdf", 1, sha256, 0);
        document->setExtractedTitle(name);
        return document;
    };
    // First and second share hash "a", third is alone on "b" and fourth has no hash; third has no
    // authors and fourth no year.
    const auto first = make("first", "a");
    first->setExtractedAuthor("Ada Lovelace; Grace Hopper");
    first->setExtractedYear("2021");
    const auto second = make("second", "a");
    second->setExtractedAuthor("ADA LOVELACE");
    second->setExtractedYear("1999");
    const auto third = make("third", "b");
    third->setExtractedYear("2020");
    const auto fourth = make("fourth", "");
    fourth->setExtractedAuthor("Éva Tardos");
    const std::vector<std::shared_ptr<DocumentEntity>> documents{first, second, third, fourth};
    using Documents = std::vector<std::shared_ptr<DocumentEntity>>;

    const struct {
        const char* name;
        std::optional<Selection> selection;
        Documents kept;
    } cases[] = {
        {"no selection", std::nullopt, documents},
        {"a year that others contain", Distribution{"year", "20"}, {first, third}},
        {"a whole year", Distribution{"Year", "1999"}, {second}},
        {"a name in lower case", Distribution{"authors", "ada lovelace"}, {first, second}},
        {"a second author", Distribution{"author", "hopper"}, {first}},
        {"letter case aside, accents still count", Distribution{"authors", "eva tardos"}, {}},
        {"an accented name in another case", Distribution{"authors", "ÉVA"}, {fourth}},
        {"a field without document values", Distribution{"citationCount", "1"}, {}},
        {"missing authors", Missing{"authors"}, {third}},
        {"missing years", Missing{"year"}, {fourth}},
        {"a field without document values is missing everywhere", Missing{"authorCount"}, documents},
        {"duplicates", Duplicates{}, {first, second}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ResearchResultModel::documents(documents, c.selection), c.kept) << c.name;

    // Only hash "a" repeats: one group of two. Then hashes a, a, b, b, b give two groups of five.
    // Last, hash "b" once and an empty hash give none.
    EXPECT_EQ(ResearchResultModel::duplicateSummary(documents), (ResearchResultModel::DuplicateSummary{1, 2}));
    EXPECT_EQ(ResearchResultModel::duplicateSummary({first, second, third, make("fifth", "b"), make("sixth", "b")}),
              (ResearchResultModel::DuplicateSummary{2, 5}));
    EXPECT_EQ(ResearchResultModel::duplicateSummary({third, fourth}), (ResearchResultModel::DuplicateSummary{0, 0}));
}

class CitationRunVisualizationTest : public ::testing::Test {
protected:
    // The project starts with one accepted document, which fixes the citation scope that
    // completedRun hashes.
    void SetUp() override
    {
        project = std::make_shared<ResearchProject>("Survey");
        context().insert(project);
        const auto document = testing::acceptedDocument(context(), "First");
        context().save();
        addAcceptedDocuments({document}, *project, context());
    }

    StoreContext& context() { return app.context(); }

    // A completed profile run of an accepted citation version of the current scope: visualizable.
    std::shared_ptr<AnalysisRunEntity> completedRun()
    {
        // The current scope's hash goes to both the version and the run, so the run is not stale
        // as made.
        const QString scopeHash = QString::fromStdString(citationScope(*project, context()).scopeHash);
        const auto dataset = std::make_shared<DatasetEntity>(project, "Survey", DatasetOrigin::citations);
        const auto version = std::make_shared<DatasetVersionEntity>(dataset, 1, scopeHash);
        // A non-empty content hash and schema data let the run pass those checks.
        version->setContentHash(QString(64, 'c'));
        version->setSchemaData(QByteArray(R"([{"name":"title","type":"string"}])"));
        // The operation is left as constructed; the "as made" case passing shows it counts as a
        // profile.
        auto run = std::make_shared<AnalysisRunEntity>(version, scopeHash);
        run->setStatus(AnalysisRunStatus::completed);
        context().insert(run);
        context().save();
        return run;
    }

    testing::TemporaryAppStore app;
    std::shared_ptr<ResearchProject> project;
};

TEST_F(CitationRunVisualizationTest, OnlyACompletedCurrentProfileOfAnAcceptedCitationVersionIsVisualizable)
{
    using Change = std::function<void(AnalysisRunEntity&)>;
    const struct {
        const char* name;
        Change change;
        bool visualizable;
    } cases[] = {
        {"as made", [](AnalysisRunEntity&) {}, true},
        {"failed", [](AnalysisRunEntity& run) { run.setStatus(AnalysisRunStatus::failed); }, false},
        {"running", [](AnalysisRunEntity& run) { run.setStatus(AnalysisRunStatus::running); }, false},
        {"a comparison", [](AnalysisRunEntity& run) { run.setOperation(AnalysisOperation::compare); }, false},
        {"without a version", [](AnalysisRunEntity& run) { run.setDatasetVersion(nullptr); }, false},
        {"an imported version",
         [](AnalysisRunEntity& run) { run.datasetVersion()->setFormat(DatasetVersionFormat::csv); }, false},
        {"a version without a format", [](AnalysisRunEntity& run) { run.datasetVersion()->setFormat(std::nullopt); },
         false},
        {"an unaccepted version", [](AnalysisRunEntity& run) { run.datasetVersion()->setIsAccepted(false); }, false},
        {"a version accepted by nobody",
         [](AnalysisRunEntity& run) { run.datasetVersion()->setIsAccepted(std::nullopt); }, false},
        {"a version without schema data",
         [](AnalysisRunEntity& run) { run.datasetVersion()->setSchemaData(std::nullopt); }, false},
        {"an empty content hash", [](AnalysisRunEntity& run) { run.datasetVersion()->setContentHash(QString()); },
         false},
        {"no content hash", [](AnalysisRunEntity& run) { run.datasetVersion()->setContentHash(std::nullopt); }, false},
        {"a stale version", [](AnalysisRunEntity& run) { run.datasetVersion()->setScopeHash("an earlier scope"); },
         false},
    };
    // Each case gets its own fresh run, so one case's change does not carry into the next, and is
    // saved before the check.
    for (const auto& c : cases) {
        const auto run = completedRun();
        c.change(*run);
        context().save();
        EXPECT_EQ(ResearchResultModel::isCitationRunVisualizable(*run, *project, context()), c.visualizable) << c.name;
    }

    // A change of the scope makes the version stale.
    const auto run = completedRun();
    // Adding a second accepted document changes the project's scope, so the run made before it is
    // stale.
    const auto second = testing::acceptedDocument(context(), "Second");
    context().save();
    addAcceptedDocuments({second}, *project, context());
    EXPECT_FALSE(ResearchResultModel::isCitationRunVisualizable(*run, *project, context()));
}

} // namespace
} // namespace quillbrae
