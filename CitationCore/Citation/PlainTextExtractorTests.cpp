/*
 * Tests PlainTextExtractor by writing bytes to a file in a temporary directory and reading them
 * back through extract. A table of cases checks the claims, their order and the decoded full text.
 * Further tests check which files fail and with which error kind, that headings with long runs of
 * white space still give a title, and that the rewritten heading pattern agrees with the literal
 * one. A last test checks that a long file is cut at FileTextReader's bound on a character
 * boundary.
 */
#include "Citation/PlainTextExtractor.h"

#include "Citation/ExtractionError.h"
#include "Citation/FileTextReader.h"
#include "EvidencePrinting.h"
#include "IdentifierEvidence.h"
#include "Platform/Text.h"
#include "Platform/TextPattern.h"
#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace quillbrae {
namespace {

// The evidence extract adds for a title, from Markdown or LaTeX alike: plain-text source, the
// "heading" label and weight 0.5.
ExtractionEvidence heading(std::string value)
{
    return {CitationField::title, std::move(value), EvidenceSource::plainText, "heading", 0.5};
}

// The evidence extract adds for a LaTeX author line, kept as one value however many authors the
// line names.
ExtractionEvidence latexAuthor(std::string value)
{
    return {CitationField::author, std::move(value), EvidenceSource::plainText, "latex", 0.5};
}

// One file's bytes, the evidence expected from it in order, and the expected full text where
// decoding changes the bytes.
struct TextCase {
    const char* name;
    std::string bytes;
    std::vector<ExtractionEvidence> expected;
    // The whole decoded text; the bytes themselves when absent.
    std::optional<std::string> fullText;
};

// The expected evidence lists the title, then the author, then the identifiers, in the order
// extract appends them.
const TextCase kTextCases[] = {
    {"the first level-one heading, not a deeper one", "## Section\n\nText\n\n# Title\n", {heading("Title")}},
    {"closing hashes and indentation dropped", "   #  Indented Title  ##\nbody", {heading("Indented Title")}},
    {"four spaces make no heading; the LaTeX title stands in", "    # Code\n\\title {A Study}\n", {heading("A Study")}},
    {"a LaTeX title where only deeper headings exist", "## Section\n\\title{A Study}\n", {heading("A Study")}},
    {"an empty LaTeX title is claimed empty", "\\title{}\nbody", {heading("")}},
    {"a nested brace cuts the LaTeX title", "\\title{On \\emph{Things}}", {heading("On \\emph{Things")}},
    {"LaTeX authors stay one claim",
     "\\title{T}\n\\author{Ann Lee \\and Bo Chen}\n",
     {heading("T"), latexAuthor("Ann Lee \\and Bo Chen")}},
    {"identifiers of the whole text come last",
     "# Paper\nSee doi:10.1038/NATURE12373. arXiv:2101.01234v2\n",
     {heading("Paper"), testing::identifierEvidence(CitationField::doi, "10.1038/nature12373"),
      testing::identifierEvidence(CitationField::arxiv, "2101.01234")}},
    {"plain prose has no claims", "Just some words.\n", {}},
    {"a byte-order mark and a bad byte",
     "\xEF\xBB\xBF# Caf\xC3\xA9 \xFF\n",
     {heading("Caf\u00E9 \uFFFD")},
     "# Caf\u00E9 \uFFFD\n"},
    {"Windows-1252 bytes", "# \x93Quoted\x94\n", {heading("\u201CQuoted\u201D")}, "# \u201CQuoted\u201D\n"},
    {"the full text is not trimmed", "\n\n  # T  \n\n", {heading("T")}},
};

TEST(PlainTextExtractor, ExtractsTheDocumentedClaims)
{
    testing::TemporaryDirectory folder;
    for (const TextCase& c : kTextCases) {
        // Each case overwrites the same file, so no case sees another case's bytes.
        testing::writeFile(folder / "document.txt", c.bytes);
        const ExtractedMetadata metadata = PlainTextExtractor{}.extract(folder / "document.txt", {});
        EXPECT_EQ(metadata.evidence, c.expected) << c.name;
        // Without a stated fullText the text must come back byte for byte, untrimmed.
        EXPECT_EQ(metadata.fullText, c.fullText.value_or(c.bytes)) << c.name;
    }
}

TEST(PlainTextExtractor, FailsOnBlankAndUnreadableFiles)
{
    testing::TemporaryDirectory folder;
    testing::writeFile(folder / "blank.txt", "  \n\t\r\n  ");
    testing::writeFile(folder / "empty.txt", "");
    testing::writeFile(folder / "target.txt", "# Title\n");
    // A link to a readable file must still fail as unreadable, so the link is not followed.
    std::filesystem::create_symlink(folder / "target.txt", folder / "link.txt");
    // A named pipe must fail as unreadable; the assert stops the test if the pipe cannot be made.
    ASSERT_EQ(::mkfifo((folder / "pipe.txt").c_str(), 0600), 0);

    struct Case {
        const char* name;
        ExtractionError::Kind kind;
    };
    const Case cases[] = {
        {"blank.txt", ExtractionError::Kind::empty},        {"empty.txt", ExtractionError::Kind::empty},
        {"link.txt", ExtractionError::Kind::unreadable},    {"pipe.txt", ExtractionError::Kind::unreadable},
        {"missing.txt", ExtractionError::Kind::unreadable}, {".", ExtractionError::Kind::unreadable},
    };
    for (const Case& c : cases) {
        // An exception of any other type escapes the loop and fails the whole test.
        try {
            PlainTextExtractor{}.extract(folder / c.name, {});
            ADD_FAILURE() << c.name << " was read";
        } catch (const ExtractionError& error) {
            EXPECT_EQ(error.kind(), c.kind) << c.name;
        }
    }
}

// A search that runs out of time finds nothing, so a title found shows the search ended in time.
TEST(PlainTextExtractor, HeadingSurvivesLongRunsOfSpaces)
{
    struct Case {
        const char* name;
        std::string text;
        std::optional<std::string> title;
    };
    // 5000 spaces are enough for the cubic backtracking of the literal heading pattern to run past
    // the time limit.
    const std::string spaces(5000, ' ');
    const Case cases[] = {
        {"a line of spaces", spaces + "\n# Title\n", "Title"},
        {"spaces inside a heading", "# A" + spaces + "b\n", "A" + spaces + "b"},
        {"spaces after a heading's hash", "#" + spaces + "\n", std::nullopt},
        {"spaces between hashes", "# T #" + spaces + "# x\n", "T #" + spaces + "# x"},
    };
    testing::TemporaryDirectory folder;
    for (const Case& c : cases) {
        testing::writeFile(folder / "document.md", c.text);
        const ExtractedMetadata metadata = PlainTextExtractor{}.extract(folder / "document.md", {});
        // The title is read through best, as a caller would read it.
        EXPECT_EQ(metadata.best(CitationField::title), c.title) << c.name;
    }
}

TEST(PlainTextExtractor, HeadingIsTheOneTheLiteralPatternFinds)
{
    // The heading pattern in its literal form, with the tail that backtracks cubically; on these
    // short texts it finishes, so its match serves as the reference.
    const TextPattern literal{"(?m)^\\s{0,3}#\\s+(.+?)\\s*#*\\s*$"};
    const char* const texts[] = {
        "# Title",
        "# Title ##",
        "#  Title # # ",
        "# Title #\n## Next",
        "# A # B ###  \n",
        "#\n\nText",
        "# \n# x",
        "# T\n\n#",
        "#Title\n# Real",
        "  # x #\t\n",
        "# a#b",
        "# a ## \r\nrest",
        "# ####",
        "text\n   # Deep ## \n",
        "# \u00A0x\u2028y",
        "# x \n  ##  \n\n",
    };
    testing::TemporaryDirectory folder;
    for (const char* text : texts) {
        testing::writeFile(folder / "document.md", text);
        std::optional<std::string> expected;
        // The expected title is derived the same way firstCapture derives it: group 1, trimmed of
        // spaces and tabs.
        if (const auto match = literal.firstMatch(text))
            expected = trimmedSpacesAndTabs(*match->group(1));
        const ExtractedMetadata metadata = PlainTextExtractor{}.extract(folder / "document.md", {});
        // The first claimed title is compared, rather than best's pick.
        const std::vector<std::string> titles = metadata.values(CitationField::title);
        EXPECT_EQ(titles.empty() ? std::nullopt : std::optional{titles.front()}, expected) << text;
    }
}

TEST(PlainTextExtractor, ReadsALongFileOnlyUpToTheBound)
{
    testing::TemporaryDirectory folder;
    // The bound falls inside a two-byte character, which is dropped rather than making the UTF-8
    // text undecodable as UTF-8.
    std::string text = "# Long\n" + std::string(FileTextReader::maximumByteCount - 10, 'a') + "\u00E9\u00E9tail";
    testing::writeFile(folder / "long.txt", text);
    const ExtractedMetadata metadata = PlainTextExtractor{}.extract(folder / "long.txt", {});
    ASSERT_TRUE(metadata.fullText);
    EXPECT_EQ(metadata.fullText->size(), FileTextReader::maximumByteCount - 1);
    EXPECT_TRUE(metadata.fullText->ends_with("a\u00E9"));
    // The heading near the start is still found after the tail is cut.
    EXPECT_EQ(metadata.best(CitationField::title), "Long");
}

} // namespace
} // namespace quillbrae
