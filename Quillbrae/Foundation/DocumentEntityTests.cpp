#include "Foundation/DocumentEntity.h"

#include <gtest/gtest.h>

#include <optional>

namespace quillbrae {
namespace {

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
    for (const auto& field : {document.extractedTitle(), document.extractedAuthor(), document.extractedYear(),
                              document.extractedDOI(), document.extractedArxiv(), document.extractedPMID(),
                              document.extractedISBN(), document.extractedContainer(), document.extractedPublisher(),
                              document.enrichmentSource(), document.perceptualHash(), document.sampleText(),
                              document.consolidatedFilename(), document.consolidationOutcome()})
        EXPECT_FALSE(field.has_value());
    EXPECT_EQ(document.batch(), nullptr);
    EXPECT_EQ(document.decision(), DocumentDecision::notYetAccepted);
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
        EXPECT_EQ(document.isVerified(), c.expected) << c.source.value_or("<absent>").toStdString() << ' ' << c.needsReview;
    }
}

struct MatchCase {
    QString search;
    bool expected;
};

TEST(DocumentEntity, MatchesFoldsCaseButNotDiacritics)
{
    DocumentEntity document = makeDocument("inbox/Müller 2019.pdf");
    document.setExtractedTitle("Deep Learning");
    document.setExtractedAuthor("Smith, J.; Müller, K.");
    document.setExtractedDOI("10.1000/xyz");
    const MatchCase cases[] = {
        {"smith", true},        // author, case folded
        {"10.1000", true},      // DOI
        {"deep LEARNING", true}, // title
        {"inbox", true},        // relative path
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

} // namespace
} // namespace quillbrae
