/*
 * Tests for DocumentEntity on unsaved instances. They cover the defaults set by the constructor,
 * how displayTitle joins or falls back, the precedence of decision(), the exact source list behind
 * isVerified, case folding in search, how apply merges only what a Citation carries, and how
 * citation() parses the year and drops identifiers. Most tests run a table of cases through a
 * fresh document so that no state leaks between rows. Each failure message names the row that
 * failed.
 */
#include "Foundation/DocumentEntity.h"

#include "Citation/Citation.h"

#include <gtest/gtest.h>

#include <optional>

namespace quillbrae {
namespace {

// Fixed type, size, hash and root index, so only the path varies between tests.
DocumentEntity makeDocument(const QString& relativePath = QStringLiteral("papers/paper.pdf"))
{
    return DocumentEntity(relativePath, "com.adobe.pdf", "pdf", 1234, QString(64, 'a'), 0);
}

TEST(DocumentEntity, StartsPendingWithNothingExtracted)
{
    const DocumentEntity document = makeDocument();
    EXPECT_FALSE(document.id().isNull());
    EXPECT_EQ(document.relativePath(), "papers/paper.pdf");
    EXPECT_EQ(document.contentType(), "com.adobe.pdf");
    EXPECT_EQ(document.category(), "pdf");
    EXPECT_EQ(document.byteCount(), 1234);
    EXPECT_EQ(document.sha256(), QString(64, 'a'));
    EXPECT_EQ(document.sourceRootIndex(), 0);
    EXPECT_EQ(document.extractionState(), "pending");
    EXPECT_FALSE(document.needsReview());
    EXPECT_FALSE(document.reviewedByUser());
    EXPECT_FALSE(document.excludedFromLibrary());
    // sampleText is included: a document never saved has no payload, so it reads as absent.
    for (const auto& field :
         {document.extractedTitle(), document.extractedAuthor(), document.extractedYear(), document.extractedDOI(),
          document.extractedArxiv(), document.extractedPMID(), document.extractedISBN(), document.extractedContainer(),
          document.extractedPublisher(), document.enrichmentSource(), document.perceptualHash(), document.sampleText(),
          document.consolidatedFilename(), document.consolidationOutcome()})
        EXPECT_FALSE(field.has_value());
    EXPECT_EQ(document.batch(), nullptr);
    EXPECT_EQ(document.decision(), DocumentDecision::notYetAccepted);
    // A second construction gets a different id, which shows that ids are drawn per instance.
    EXPECT_NE(makeDocument().id(), document.id());
}

struct DisplayTitleCase {
    std::optional<QString> title;
    std::optional<QString> author;
    std::optional<QString> year;
    QString relativePath;
    QString expected;
};

TEST(DocumentEntity, DisplayTitleJoinsThePresentPartsOrFallsBackToTheFileName)
{
    // Present but empty parts are still joined, giving " – T" and "T ()". A title of spaces is
    // kept because only emptiness triggers the fallback. An empty or absent title uses the last
    // path component, "c.pdf".
    const DisplayTitleCase cases[] = {
        {"T", "A", "2020", "x.pdf", QStringLiteral("A \u2013 T (2020)")},
        {"T", std::nullopt, std::nullopt, "x.pdf", "T"},
        {"T", "", std::nullopt, "x.pdf", QStringLiteral(" \u2013 T")},
        {"T", std::nullopt, "", "x.pdf", "T ()"},
        {"   ", "A", std::nullopt, "x.pdf", QStringLiteral("A \u2013    ")},
        {"", "A", "2020", "a/b/c.pdf", "c.pdf"},
        {std::nullopt, "A", "2020", "a/b/c.pdf", "c.pdf"},
        {std::nullopt, std::nullopt, std::nullopt, "c.pdf", "c.pdf"},
    };
    for (const auto& c : cases) {
        DocumentEntity document = makeDocument(c.relativePath);
        document.setExtractedTitle(c.title);
        document.setExtractedAuthor(c.author);
        document.setExtractedYear(c.year);
        EXPECT_EQ(document.displayTitle(), c.expected) << c.expected.toStdString();
    }
}

struct DecisionCase {
    const char* name;
    std::optional<QString> title;
    bool reviewedByUser;
    bool needsReview;
    bool excludedFromLibrary;
    bool hasTitle;
    DocumentDecision expected;
};

TEST(DocumentEntity, DecisionFollowsTheFlagsAndTheTitle)
{
    using enum DocumentDecision;
    // The hasTitle column checks trimming separately from the decision. The row with a title of
    // spaces shows that the acceptance flag alone is not enough, so needsReview decides.
    const DecisionCase cases[] = {
        {"accepted although it needs review", "T", true, true, false, true, accepted},
        {"dismissed beats accepted", "T", true, true, true, true, dismissed},
        {"dismissed without title", std::nullopt, false, false, true, false, dismissed},
        {"accepted flag without title", std::nullopt, true, false, false, false, notYetAccepted},
        {"accepted flag with a title of spaces", " \n\t", true, true, false, false, needsReview},
        {"needs review", "T", false, true, false, true, needsReview},
        {"untouched", "T", false, false, false, true, notYetAccepted},
    };
    for (const auto& c : cases) {
        DocumentEntity document = makeDocument();
        document.setExtractedTitle(c.title);
        document.setReviewedByUser(c.reviewedByUser);
        document.setNeedsReview(c.needsReview);
        document.setExcludedFromLibrary(c.excludedFromLibrary);
        EXPECT_EQ(document.hasTitle(), c.hasTitle) << c.name;
        EXPECT_EQ(document.isAccepted(), c.expected == accepted) << c.name;
        EXPECT_EQ(document.decision(), c.expected) << c.name;
    }
}

struct VerifiedCase {
    std::optional<QString> source;
    bool needsReview;
    bool expected;
};

TEST(DocumentEntity, OnlyCatalogSourcesWithoutReviewCountAsVerified)
{
    // Each listed catalog name is verified only without review. A capitalised name, names outside
    // the list, an empty text and an absent source are not.
    const VerifiedCase cases[] = {
        {"crossref", false, true},
        {"pubmed", false, true},
        {"arxiv", false, true},
        {"openlibrary", false, true},
        {"online", false, true},
        {"crossref-title-search", false, true},
        {"semantic-scholar", false, true},
        {"crossref", true, false},
        {"Crossref", false, false},
        {"llm-openai", false, false},
        {"llm-anthropic-attempted", false, false},
        {"foundation-models", false, false},
        {"corvane", false, false},
        {"", false, false},
        {std::nullopt, false, false},
    };
    for (const auto& c : cases) {
        DocumentEntity document = makeDocument();
        document.setEnrichmentSource(c.source);
        document.setNeedsReview(c.needsReview);
        EXPECT_EQ(document.isVerified(), c.expected)
            << c.source.value_or("<absent>").toStdString() << ' ' << c.needsReview;
    }
}

struct MatchCase {
    QString search;
    bool expected;
};

TEST(DocumentEntity, MatchesFoldsCaseButNotDiacritics)
{
    // "Müller" appears in both the path and the author, so the accented searches below can match
    // either one.
    DocumentEntity document = makeDocument("inbox/Müller 2019.pdf");
    document.setExtractedTitle("Deep Learning");
    document.setExtractedAuthor("Smith, J.; Müller, K.");
    document.setExtractedDOI("10.1000/xyz");
    // "MÜLLER" matches through case folding of "Ü", while "Muller" fails because accents are
    // compared as written.
    const MatchCase cases[] = {
        {"smith", true}, // author, case folded
        {"10.1000", true}, // DOI
        {"deep LEARNING", true}, // title
        {"inbox", true}, // relative path
        {"MÜLLER", true},
        {"Muller", false}, // diacritics are not folded
        {"", false},
        {"absent", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(document.matches(c.search), c.expected) << c.search.toStdString();
}

TEST(DocumentEntity, TextsReadAnAbsentFieldAsEmpty)
{
    DocumentEntity document = makeDocument();
    EXPECT_EQ(document.authorText(), "");
    EXPECT_EQ(document.yearText(), "");
    EXPECT_EQ(document.doiText(), "");
    document.setExtractedAuthor("Doe, Jane");
    document.setExtractedYear("2020");
    document.setExtractedDOI("10.1/a");
    EXPECT_EQ(document.authorText(), "Doe, Jane");
    EXPECT_EQ(document.yearText(), "2020");
    EXPECT_EQ(document.doiText(), "10.1/a");
}

TEST(DocumentEntity, ApplyWithOnlyATitleChangesTheTitleAndSourceAlone)
{
    DocumentEntity document = makeDocument();
    document.setExtractedAuthor(QStringLiteral("Old, Author"));
    document.setExtractedYear(QStringLiteral("1999"));
    document.setExtractedDOI(QStringLiteral("10.1/old"));
    document.setExtractedArxiv(QStringLiteral("2101.00001"));
    document.setNeedsReview(true);

    // A citation with only a title set, no authors and no year.
    document.apply(Citation("article", "New Title", std::vector<CitationAuthor>{}, std::nullopt), "crossref");

    EXPECT_EQ(document.extractedTitle(), "New Title");
    EXPECT_EQ(document.enrichmentSource(), "crossref");
    EXPECT_EQ(document.extractedAuthor(), "Old, Author");
    EXPECT_EQ(document.extractedYear(), "1999");
    EXPECT_EQ(document.extractedDOI(), "10.1/old");
    EXPECT_EQ(document.extractedArxiv(), "2101.00001");
    EXPECT_FALSE(document.extractedContainer().has_value());
    // apply leaves the flags and the extraction state alone.
    EXPECT_TRUE(document.needsReview());
    EXPECT_EQ(document.extractionState(), "pending");
}

TEST(DocumentEntity, ApplyWritesAuthorsYearAndVenueAndKeepsEmptyTexts)
{
    DocumentEntity document = makeDocument();
    document.setExtractedTitle(QStringLiteral("Kept"));
    // The empty title is present, so it replaces "Kept" with "". The ISBN is carried by the
    // citation but not copied by apply.
    const Citation citation("article", std::string(), {CitationAuthor("Doe", "Jane"), CitationAuthor("Roe")}, 2020,
                            "10.1000/x", "Journal", "Press", "9780306406157");

    document.apply(citation, "online");

    EXPECT_EQ(document.extractedTitle(), "");
    EXPECT_EQ(document.extractedAuthor(), "Doe, Jane; Roe");
    EXPECT_EQ(document.extractedYear(), "2020");
    EXPECT_EQ(document.extractedDOI(), "10.1000/x");
    EXPECT_EQ(document.extractedContainer(), "Journal");
    EXPECT_EQ(document.extractedPublisher(), "Press");
    EXPECT_FALSE(document.extractedISBN().has_value());
}

struct CitationYearCase {
    std::optional<QString> yearText;
    std::optional<std::int64_t> expected;
};

TEST(DocumentEntity, CitationReadsTheYearOnlyFromSignedDigits)
{
    // Only an optional sign followed by ASCII digits within the int64 range parses. Overflow by
    // one, trailing spaces, prefixes, a lone sign, an empty text and full-width digits all give no
    // year.
    const CitationYearCase cases[] = {
        {QStringLiteral("2020"), 2020},
        {QStringLiteral("+2020"), 2020},
        {QStringLiteral("-44"), -44},
        {QStringLiteral("9223372036854775807"), INT64_MAX},
        {QStringLiteral("-9223372036854775808"), INT64_MIN},
        {QStringLiteral("9223372036854775808"), std::nullopt},
        {QStringLiteral("2020 "), std::nullopt},
        {QStringLiteral("c. 2020"), std::nullopt},
        {QStringLiteral(""), std::nullopt},
        {QStringLiteral("+"), std::nullopt},
        {QStringLiteral("２０２０"), std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        DocumentEntity document = makeDocument();
        document.setExtractedYear(c.yearText);
        EXPECT_EQ(document.citation().year, c.expected) << c.yearText.value_or("(absent)").toStdString();
    }
}

TEST(DocumentEntity, CitationCarriesTheExtractedFieldsButNotArxivOrPubMed)
{
    DocumentEntity document = makeDocument();
    document.setExtractedTitle(QStringLiteral("Deep Learning"));
    document.setExtractedAuthor(QStringLiteral("Doe, Jane; Roe"));
    document.setExtractedYear(QStringLiteral("2020"));
    document.setExtractedDOI(QStringLiteral("10.1000/x"));
    document.setExtractedContainer(QStringLiteral("Journal"));
    document.setExtractedPublisher(QStringLiteral("Press"));
    document.setExtractedISBN(QStringLiteral("9780306406157"));
    document.setExtractedArxiv(QStringLiteral("2101.00001"));
    document.setExtractedPMID(QStringLiteral("123456"));

    const Citation citation = document.citation();

    // The expected value passes the author text as a single optional string, the form citation()
    // builds.
    const Citation expected("document", "Deep Learning", std::optional<std::string>("Doe, Jane; Roe"), 2020,
                            "10.1000/x", "Journal", "Press", "9780306406157");
    EXPECT_EQ(citation, expected);
    // The citation key is compared on its own as well as through the equality check above.
    EXPECT_EQ(citation.citationKey, expected.citationKey);
    EXPECT_FALSE(citation.url.has_value());
    EXPECT_FALSE(citation.abstract.has_value());
    // A fresh document produces a citation with no title and no authors.
    EXPECT_FALSE(makeDocument().citation().title.has_value());
    EXPECT_TRUE(makeDocument().citation().authors.empty());
}

} // namespace
} // namespace quillbrae
