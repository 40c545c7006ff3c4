/*
 * Tests Reconciler's matching rules, candidate order, family-name overlap and merge, mostly as
 * tables of named cases checked in a loop. Plain candidates are checked against the DOI-or-title
 * rules, including that a match returns the merged citation and a miss the extracted one
 * unchanged. Identifier-matched candidates are checked against the title threshold and the
 * first-author-and-year fallback. A mixed list shows the walk skipping rejected candidates until
 * one matches.
 */
#include "Catalogs/Reconciler.h"

#include "CitationPrinting.h"

#include <gtest/gtest.h>

namespace quillbrae {
namespace {

using Authors = std::vector<CitationAuthor>;

// Builds an article-journal citation from just the fields the rules read, leaving the rest absent.
Citation work(std::optional<std::string> title, Authors authors = {}, std::optional<std::int64_t> year = std::nullopt,
              std::optional<std::string> doi = std::nullopt)
{
    return Citation("article-journal", std::move(title), std::move(authors), year, std::move(doi));
}

TEST(Reconciler, MatchesByDOIOrByTitleWithAuthorOrYear)
{
    struct Case {
        std::string_view name;
        Citation extracted;
        Citation candidate;
        bool matches;
    };
    // As the case names count shared words, 3 of 5 is 0.6, at the threshold, while 4 of 7 is about
    // 0.57, below it, so even agreeing authors and year cannot rescue that title.
    const Case cases[] = {
        {"DOIs differing in case", work("Deep Nets", {}, std::nullopt, "10.1000/ABC"),
         work("Something Else", {}, std::nullopt, "10.1000/abc"), true},
        {"different DOI, same title and authors", work("Deep Nets", {{"Smith"}}, 2020, "10.1000/abc"),
         work("Deep Nets", {{"Smith"}}, 2020, "10.1000/abd"), false},
        {"extracted DOI only: the title rule decides", work("Deep Nets", {{"Smith"}}, std::nullopt, "10.1000/abc"),
         work("Deep Nets", {{"SMITH", "J."}}), true},
        {"3 of 5 words with a shared family name", work("alpha beta gamma delta", {{"Smith"}}),
         work("alpha beta gamma epsilon", {{"Smith"}}), true},
        {"4 of 7 words, same authors and year", work("one two three four five", {{"Smith"}}, 2020),
         work("one two three four six seven", {{"Smith"}}, 2020), false},
        {"equal titles, no authors, equal years", work("Deep Nets", {}, 2020), work("deep-nets", {}, 2020), true},
        {"equal titles, no authors, one year missing", work("Deep Nets", {}, 2020), work("Deep Nets"), false},
        {"equal titles, different authors and years", work("Deep Nets", {{"Smith"}}, 2020),
         work("Deep Nets", {{"Jones"}}, 2021), false},
        {"both titles empty, same year", work("", {}, 1999), work("", {}, 1999), false},
        {"both titles without words, same authors", work("?!", {{"Smith"}}), work("...", {{"Smith"}}), false},
        {"both titles empty, nothing else", work(""), work(""), false},
        {"a title missing", work(std::nullopt, {{"Smith"}}, 2020), work("Deep Nets", {{"Smith"}}, 2020), false},
        {"neither title nor DOI", work(std::nullopt, {{"Smith"}}, 2020), work(std::nullopt, {{"Smith"}}, 2020), false},
    };
    for (const auto& c : cases) {
        const auto result = Reconciler::reconcile(c.extracted, std::vector<Citation>{c.candidate});
        EXPECT_EQ(result.matchedSource, c.matches) << c.name;
        EXPECT_EQ(result.needsReview, !c.matches) << c.name;
        EXPECT_EQ(result.source, std::nullopt) << c.name;
        // A match must return exactly what merged gives, and a miss the extracted citation
        // untouched.
        EXPECT_EQ(result.citation, c.matches ? Reconciler::merged(c.extracted, c.candidate) : c.extracted) << c.name;
    }
}

TEST(Reconciler, TheFirstMatchingCandidateWins)
{
    const Citation extracted = work("Deep Nets", {{"Smith"}}, 2020, "10.1000/abc");
    // The first candidate's DOI differs, so it fails despite the same title, author and year; the
    // second matches by DOI in other case, and the result's year 2019 shows it won over the third.
    const std::vector<Citation> candidates = {
        work("Deep Nets", {{"Smith"}}, 2020, "10.1000/other"),
        work("Deep Nets", {{"Smith"}}, 2019, "10.1000/ABC"),
        work("Deep Nets", {{"Smith"}}, 2018, "10.1000/abc"),
    };
    const auto result = Reconciler::reconcile(extracted, candidates);
    EXPECT_TRUE(result.matchedSource);
    EXPECT_EQ(result.citation.year, 2019);

    // With no candidates either overload leaves the extracted citation for review, with no source.
    EXPECT_EQ(Reconciler::reconcile(extracted, std::vector<Citation>{}),
              (ReconciledCitation{
                  .citation = extracted, .matchedSource = false, .needsReview = true, .source = std::nullopt}));
    EXPECT_EQ(Reconciler::reconcile(extracted, std::vector<CatalogCandidate>{}),
              (ReconciledCitation{
                  .citation = extracted, .matchedSource = false, .needsReview = true, .source = std::nullopt}));
}

TEST(Reconciler, IdentifierMatchedCandidatesMatchUnlessTheirTitleAndFirstAuthorOrYearDisagree)
{
    struct Case {
        std::string_view name;
        Citation extracted;
        Citation candidate;
        bool matches;
    };
    // "a cited work's record" is the case the sourced rules exist for: same DOI, unrelated title,
    // another first author and year, so it is rejected; the junk-title cases need both folded
    // first family names and years to agree.
    const Case cases[] = {
        {"different DOI, no authors, alike titles", work("Deep Nets for Vision", {}, std::nullopt, "10.1/a"),
         work("Deep Nets for Vision Tasks", {}, std::nullopt, "10.9/z"), true},
        {"no extracted title", work(std::nullopt, {{"Smith"}}), work("Anything At All"), true},
        {"no candidate title", work("Deep Nets"), work(std::nullopt), true},
        {"titles at the threshold", work("alpha beta gamma delta"), work("alpha beta gamma epsilon"), true},
        {"titles below the threshold", work("one two three four five", {{"Smith"}}, 2020, "10.1/a"),
         work("one two three four six seven", {{"Jones"}}, 2020, "10.1/a"), false},
        {"titles below the threshold, first author and year agree",
         work("one two three four five", {{"Smith"}}, 2020, "10.1/a"),
         work("one two three four six seven", {{"Smith"}}, 2020, "10.1/a"), true},
        {"a cited work's record", work("Learning Citation Graphs", {{"Doe"}}, 2021, "10.1/cited"),
         work("A Survey of Protein Folding", {{"Roe"}}, 2003, "10.1/cited"), false},
        {"extracted title without words", work("???", {{"Doe"}}), work("A Survey of Protein Folding"), true},
        {"junk title, first author and year agree",
         work("Microsoft Word - nips2017_final.docx", {{"Vaswani", "Ashish"}}, 2017),
         work("Attention Is All You Need", {{"VASWANI", "A."}, {"Shazeer", "N."}}, 2017), true},
        {"junk title, first author agrees after folding", work("untitled", {{"Müller-Lüdenscheidt"}}, 2010),
         work("Über Tiere", {{"muller ludenscheidt"}}, 2010), true},
        {"junk title, first author disagrees", work("Microsoft Word - draft.docx", {{"Doe"}}, 2017),
         work("Attention Is All You Need", {{"Vaswani"}}, 2017), false},
        {"junk title, the document's author is only a later author of the record",
         work("draft.pdf", {{"Shazeer"}}, 2017), work("Attention Is All You Need", {{"Vaswani"}, {"Shazeer"}}, 2017),
         false},
        {"junk title, same first author, another year", work("draft.pdf", {{"Vaswani"}}, 2017),
         work("Attention Is All You Need", {{"Vaswani"}}, 2019), false},
        {"junk title, no year on the document", work("draft.pdf", {{"Vaswani"}}),
         work("Attention Is All You Need", {{"Vaswani"}}, 2017), false},
        {"junk title, no authors on the document", work("draft.pdf", {}, 2017),
         work("Attention Is All You Need", {{"Vaswani"}}, 2017), false},
    };
    // Every candidate is identifier-matched with source "crossref", which the result must carry on
    // a match and drop otherwise.
    for (const auto& c : cases) {
        const auto result = Reconciler::reconcile(
            c.extracted,
            std::vector<CatalogCandidate>{{.citation = c.candidate, .source = "crossref", .identifierMatched = true}});
        EXPECT_EQ(result.matchedSource, c.matches) << c.name;
        EXPECT_EQ(result.needsReview, !c.matches) << c.name;
        EXPECT_EQ(result.source, c.matches ? std::optional<std::string>("crossref") : std::nullopt) << c.name;
    }
}

TEST(Reconciler, SourcedCandidatesWithoutIdentifierFollowTheTitleRulesAndTheWalkGoesOn)
{
    const Citation extracted = work("Learning Citation Graphs", {{"Doe"}}, 2021);
    // The crossref record fails on its unlike title, the arxiv one has alike titles but neither a
    // shared author nor a year on both sides, the pubmed one matches since "Döe" folds to "doe",
    // and openlibrary is never reached.
    const std::vector<CatalogCandidate> candidates = {
        {.citation = work("A Survey of Protein Folding", {{"Roe"}}), .source = "crossref", .identifierMatched = true},
        {.citation = work("Learning Citation Graphs", {{"Moe"}}), .source = "arxiv", .identifierMatched = false},
        {.citation = work("Learning Citation Graphs!", {{"Döe"}}), .source = "pubmed", .identifierMatched = false},
        {.citation = work("Learning Citation Graphs"), .source = "openlibrary", .identifierMatched = true},
    };
    const auto result = Reconciler::reconcile(extracted, candidates);
    EXPECT_TRUE(result.matchedSource);
    EXPECT_FALSE(result.needsReview);
    EXPECT_EQ(result.source, "pubmed");
    // The merge takes pubmed's title, exclamation mark included.
    EXPECT_EQ(result.citation.title, "Learning Citation Graphs!");
}

TEST(Reconciler, AuthorsOverlapByFoldedFamilyNames)
{
    struct Case {
        Authors lhs;
        Authors rhs;
        bool overlap;
    };
    // Apostrophes, diacritics, case, spaces and hyphens fold away; given names are ignored,
    // non-Latin letters still count, and punctuation-only names never overlap.
    const Case cases[] = {
        {{{"O'Brien", "Pat"}}, {{"obrien"}}, true},
        {{{"Müller"}}, {{"MULLER"}}, true},
        {{{"van der Berg"}}, {{"Vanderberg"}}, true},
        {{{"Smith-Jones"}}, {{"smith jones"}}, true},
        {{{"Smith", "Ann"}}, {{"Jones", "Ann"}}, false},
        {{{"Doe"}, {"Roe"}}, {{"Poe"}, {"roe"}}, true},
        {{{"王"}}, {{"王"}}, true},
        {{{"--"}}, {{"!!"}}, false},
        {{}, {{"Smith"}}, false},
        {{}, {}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Reconciler::authorsOverlap(c.lhs, c.rhs), c.overlap) << c.lhs.size() << " / " << c.rhs.size();
        // Each case also runs with the arguments swapped, since overlap must not depend on their
        // order.
        EXPECT_EQ(Reconciler::authorsOverlap(c.rhs, c.lhs), c.overlap);
    }
}

TEST(Reconciler, MergeTakesTheCandidatesValueWhereverItHasOne)
{
    const Citation extracted("thesis", "Extracted Title", Authors{{"Doe", "Jane"}}, 2001, "10.1/extracted", "Journal E",
                             "Publisher E", "ISBN-E", "https://e.example", "Abstract E");
    const Citation full("book", "Candidate Title", Authors{{"Roe", "Rick"}}, 2002, "10.1/candidate", "Journal C",
                        "Publisher C", "ISBN-C", "https://c.example", "Abstract C");
    // A candidate with every field set replaces all of the extracted values.
    EXPECT_EQ(Reconciler::merged(extracted, full), full);

    const Citation sparse("document", std::nullopt, Authors{}, std::nullopt);
    // Type "document", no authors and absent fields leave the extracted values in place.
    EXPECT_EQ(Reconciler::merged(extracted, sparse), extracted);

    const Citation empties("Document", "", Authors{}, std::nullopt, "", "", std::nullopt, "", std::nullopt, "");
    // Present but empty strings still win, while the absent publisher and URL and the empty author
    // list fall back to the extracted ones.
    const Citation merged = Reconciler::merged(extracted, empties);
    EXPECT_EQ(
        merged,
        Citation("Document", "", Authors{{"Doe", "Jane"}}, 2001, "", "", "Publisher E", "", "https://e.example", ""));
    // The key follows the merged first author and year: Doe and 2001 give "doe2001".
    EXPECT_EQ(merged.citationKey, "doe2001");

    // Neither stored key survives: the key is derived from the merged fields.
    Citation keyed = extracted;
    keyed.citationKey = "custom";
    const Citation yearOnly("article", std::nullopt, Authors{}, 1990);
    // yearOnly brings only 1990, so Doe's name and the new year give "doe1990".
    EXPECT_EQ(Reconciler::merged(keyed, yearOnly).citationKey, "doe1990");
}

} // namespace
} // namespace quillbrae
