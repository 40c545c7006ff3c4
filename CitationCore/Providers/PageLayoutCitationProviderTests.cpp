/*
 * Measures the provider on typeset title-page fixtures whose title, authors and year are known. It
 * tallies right and wrong titles, first-author family names, author F1 and printed years for each
 * kind of page and for the whole set, prints the figures and each misread, and holds the whole set
 * to fixed thresholds. Two further tests check that unreadable files give nothing and that a
 * stopped token throws.
 */
#include "Providers/PageLayoutCitationProvider.h"

#include "Platform/Cancellation.h"
#include "Platform/RegularFile.h"
#include "Platform/Text.h"

#include "PDFFixtureWriter.h"
#include "TemporaryDirectory.h"
#include "TitlePageFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace quillbrae {
namespace {

using testing::TitlePageFixture;

// Titles compare without regard to letter case, spaces and punctuation.
std::string comparableTitle(std::string_view title)
{
    // Keeps only letters and numbers after NFC and lowercasing, so "Quill-Feathers: In Flight" and
    // "quill feathers in flight" both become "quillfeathersinflight".
    return keepingCodePoints(lowercased(normalizedNFC(title)), isLetterOrNumber);
}

// Family names compare without regard to letter case and punctuation; accents count.
std::string comparableFamily(const CitationAuthor& author)
{
    return keepingCodePoints(lowercased(normalizedNFC(author.family)), isLetterOrNumber);
}

// Names found and names printed match by family name and the first letter of the given names.
std::string comparableName(const CitationAuthor& author)
{
    const std::string given = author.given ? lowercased(*author.given) : "";
    // Family plus the first grapheme of the lowercased given names: "Lovelace", "Ada" gives
    // "lovelace|a"; with no given names, "lovelace|".
    return comparableFamily(author) + "|" + graphemePrefix(given, 1);
}

// Each printed name can be matched only once, so a name found twice scores once. Example: 3 found,
// 2 printed, 2 matched gives precision 2/3, recall 1 and F1 0.8. Both lists empty scores 1, only
// one empty scores 0.
double authorF1(const std::vector<CitationAuthor>& found, const std::vector<CitationAuthor>& printed)
{
    std::vector<std::string> unmatched;
    for (const CitationAuthor& author : printed)
        unmatched.push_back(comparableName(author));
    std::size_t matches = 0;
    for (const CitationAuthor& author : found) {
        const auto match = std::ranges::find(unmatched, comparableName(author));
        if (match != unmatched.end()) {
            ++matches;
            unmatched.erase(match);
        }
    }
    if (found.empty() || printed.empty())
        return found.empty() && printed.empty() ? 1.0 : 0.0;
    const double precision = static_cast<double>(matches) / static_cast<double>(found.size());
    const double recall = static_cast<double>(matches) / static_cast<double>(printed.size());
    // With no matches both terms are zero, and the guard avoids dividing zero by zero.
    return precision + recall == 0 ? 0.0 : 2 * precision * recall / (precision + recall);
}

// f1 is a running sum divided by documents when printed. printedYears counts only fixtures that
// print a year, and is the base for year accuracy.
struct Tally {
    int documents = 0;
    int rightTitles = 0;
    int wrongTitles = 0;
    int rightFamilies = 0;
    double f1 = 0;
    int printedYears = 0;
    int rightYears = 0;
};

double percent(int part, int whole)
{
    return whole == 0 ? 0.0 : 100.0 * part / whole;
}

void print(const std::string& name, const Tally& tally)
{
    std::printf("%-24s %3d documents: title right %5.1f %% wrong %4.1f %%, first author's family %5.1f %%, "
                "author F1 %.3f, printed year %5.1f %% of %d\n",
                name.c_str(), tally.documents, percent(tally.rightTitles, tally.documents),
                percent(tally.wrongTitles, tally.documents), percent(tally.rightFamilies, tally.documents),
                tally.documents == 0 ? 0.0 : tally.f1 / tally.documents, percent(tally.rightYears, tally.printedYears),
                tally.printedYears);
}

// The whole generated set of first pages, read as the on-device pass reads them. The figures are
// printed for each kind of page and for the set.
TEST(PageLayoutCitationProvider, ReadsTheGeneratedFirstPagesAsTheyArePrinted)
{
    const std::vector<TitlePageFixture> fixtures = testing::titlePageFixtures();
    if (fixtures.empty())
        GTEST_SKIP() << "the title-page fixtures were not typeset: pdflatex is missing (scripts/install-deps)";
    std::map<std::string, Tally> byKind;
    Tally all;
    for (const TitlePageFixture& fixture : fixtures) {
        const std::optional<Citation> citation =
            PageLayoutCitationProvider().extract(RegularFile::open(fixture.file), {});
        Tally& kind = byKind[fixture.kind];
        // Every document counts both in its own kind and in the whole set.
        for (Tally* tally : {&kind, &all}) {
            ++tally->documents;
            // A document with no title counts as neither right nor wrong, so right plus wrong can
            // fall short of documents.
            if (citation && citation->title) {
                const bool right = comparableTitle(*citation->title) == comparableTitle(fixture.title);
                tally->rightTitles += right ? 1 : 0;
                tally->wrongTitles += right ? 0 : 1;
            }
            const std::vector<CitationAuthor> found = citation ? citation->authors : std::vector<CitationAuthor>{};
            if (!found.empty() && comparableFamily(found.front()) == comparableFamily(fixture.authors.front()))
                ++tally->rightFamilies;
            tally->f1 += authorF1(found, fixture.authors);
            if (fixture.year) {
                ++tally->printedYears;
                if (citation && citation->year == fixture.year)
                    ++tally->rightYears;
            }
        }
        const std::vector<CitationAuthor> found = citation ? citation->authors : std::vector<CitationAuthor>{};
        // Any document short of a perfect author score is printed, so a misread can be found
        // without a debugger.
        if (authorF1(found, fixture.authors) < 1.0) {
            std::string names;
            for (const CitationAuthor& author : found)
                names += " [" + author.family + ", " + author.given.value_or("") + "]";
            std::printf("authors of %s read as:%s\n", fixture.file.filename().c_str(), names.c_str());
        }
        if (fixture.year && (!citation || citation->year != fixture.year))
            std::printf("year of %s read as %s\n", fixture.file.filename().c_str(),
                        citation && citation->year ? std::to_string(*citation->year).c_str() : "none");
        // A wrong title is worse than none: each one is named.
        if (citation && citation->title) {
            EXPECT_EQ(comparableTitle(*citation->title), comparableTitle(fixture.title)) << fixture.file;
        }
    }
    for (const auto& [name, tally] : byKind)
        print(name, tally);
    print("all", all);
    // Division by documents is sound here because an empty fixture set has already skipped the
    // test.
    EXPECT_GE(percent(all.rightTitles, all.documents), 85.0);
    EXPECT_LE(percent(all.wrongTitles, all.documents), 5.0);
    EXPECT_GE(percent(all.rightFamilies, all.documents), 80.0);
    EXPECT_GE(all.f1 / all.documents, 0.8);
    EXPECT_GE(percent(all.rightYears, all.printedYears), 90.0);
}

TEST(PageLayoutCitationProvider, GivesNothingForFilesItCannotRead)
{
    const testing::TemporaryDirectory folder;
    testing::writeFile(folder / "notes.pdf", "These are notes, not a PDF.\n");
    testing::writePDF(testing::PDFFixture{.pages = {{.scannedLines = {"Quill Feathers in Flight", "Ada Lovelace"}}}},
                      folder / "scanned.pdf");
    testing::writePDF(testing::PDFFixture{.pages = {{.textLines = {"Quill Feathers in Flight", "Ada Lovelace"}}}},
                      folder / "plain.pdf");
    testing::writeLockedCopy(folder / "plain.pdf", folder / "locked.pdf");
    testing::writePDF(testing::PDFFixture{}, folder / "no-pages.pdf");
    // A page of one size throughout shows no title plainly.
    for (const char* name : {"notes.pdf", "scanned.pdf", "plain.pdf", "locked.pdf", "no-pages.pdf"})
        EXPECT_EQ(PageLayoutCitationProvider().extract(RegularFile::open(folder / name), {}), std::nullopt) << name;
}

TEST(PageLayoutCitationProvider, AStoppedTokenEndsTheReading)
{
    const std::vector<TitlePageFixture> fixtures = testing::titlePageFixtures();
    if (fixtures.empty())
        GTEST_SKIP() << "the title-page fixtures were not typeset: pdflatex is missing (scripts/install-deps)";
    std::stop_source stop;
    // Stopped before the call, so the check after reading the first page throws.
    stop.request_stop();
    EXPECT_THROW(PageLayoutCitationProvider().extract(RegularFile::open(fixtures.front().file), stop.get_token()),
                 CancellationError);
}

} // namespace
} // namespace quillbrae
