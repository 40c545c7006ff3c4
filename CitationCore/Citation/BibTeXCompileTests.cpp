// Compiles a document that cites every entry of a BibTeX export with pdflatex and bibtex, the
// programs the export is made for: a character LaTeX reads as markup, a key \cite cannot take or
// a name BibTeX splits wrongly makes the run fail or leaves a citation undefined.
#include "Citation/BibTeXExporter.h"
#include "Citation/HostileCitations.h"

#include "Platform/ICUSupport.h"
#include "Platform/Text.h"

#include "ExternalProgram.h"
#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <charconv>
#include <set>
#include <string>
#include <vector>

namespace quillbrae {
namespace {

bool latexInstalled()
{
    return testing::findProgram("pdflatex").has_value() && testing::findProgram("bibtex").has_value();
}

// Which scripts a document can typeset is its preamble's choice, not the export's: the letters
// that pdflatex's default fonts lack are declared as placeholders. Only letters: any other
// character that LaTeX refuses (a bidirectional control) must not be in the export at all.
std::string placeholdersForOtherScripts(std::string_view text)
{
    std::set<char32_t> others;
    for (std::size_t index = 0; index < text.size();) {
        const char32_t codePoint = icusupport::nextCodePoint(text, index);
        if (codePoint >= 0x370 && isLetter(codePoint))
            others.insert(codePoint);
    }
    std::string declarations;
    for (const char32_t codePoint : others) {
        char hex[8] = {};
        std::to_chars(hex, hex + sizeof hex, static_cast<std::uint32_t>(codePoint), 16);
        // LaTeX takes the code in upper-case hexadecimal; every code point here has four digits or more.
        std::string digits = uppercased(hex);
        declarations += "\\DeclareUnicodeCharacter{" + digits + "}{?}\n";
    }
    return declarations;
}

// Runs a TeX program in the folder, with its generated fonts kept there too.
int runInFolder(const testing::TemporaryDirectory& folder, std::vector<std::string> arguments)
{
    std::vector<std::string> command = {"env", "-C", folder.path().string(),
                                        "TEXMFVAR=" + (folder / "texmf-var").string()};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return testing::runProgram(command);
}

TEST(BibTeXCompile, ADocumentCitingEveryEntryCompilesWithPdflatexAndBibtex)
{
    if (!latexInstalled())
        GTEST_SKIP() << "pdflatex and bibtex are not installed (scripts/install-deps installs them)";
    auto records = testing::hostileCitations();
    // Braces without a partner, which no reader can take back as they were, must still compile.
    using Authors = std::vector<CitationAuthor>;
    records.push_back({Citation("misc", "Opens { never closes", Authors{{"Open{", "Brace"}}, 2001), "open2001"});
    records.push_back({Citation("misc", "Closes } early \\", Authors{{"Close}"}}, 2002), "close2002"});
    // pdflatex stops at a bidirectional control: "Unicode character ... (U+202E) not set up".
    records.push_back({Citation("article", "Budget\u202Efdp.exe", Authors{{"Lee\u202E", "Ann\u2066"}}, 2003,
                                "10.1/\u200Fx", "Journal\u061C of\u202A Y", "Press\u2069"),
                       "lee2003"});
    std::vector<Citation> citations;
    std::string keys;
    for (const auto& record : records) {
        citations.push_back(record.citation);
        keys += (keys.empty() ? "" : ",") + record.bibTeXKey;
    }
    const std::string bibliography = BibTeXExporter::exportCitations(citations);

    const testing::TemporaryDirectory folder;
    testing::writeFile(folder / "references.bib", bibliography);
    testing::writeFile(folder / "document.tex",
                       "\\documentclass{article}\n" + placeholdersForOtherScripts(bibliography)
                           + "\\begin{document}\n\\cite{" + keys
                           + "}\n\\bibliographystyle{plain}\n\\bibliography{references}\n\\end{document}\n");
    const std::vector<std::string> pdflatex = {"pdflatex", "-interaction=nonstopmode", "-halt-on-error",
                                               "document.tex"};

    ASSERT_EQ(runInFolder(folder, pdflatex), 0) << testing::readFile(folder / "document.log");
    // 1 is a warning, such as an empty journal; 2 and above are errors.
    ASSERT_LT(runInFolder(folder, {"bibtex", "document"}), 2) << testing::readFile(folder / "document.blg");
    ASSERT_EQ(runInFolder(folder, pdflatex), 0) << testing::readFile(folder / "document.log");
    ASSERT_EQ(runInFolder(folder, pdflatex), 0) << testing::readFile(folder / "document.log");

    const std::string bibliographyItems = testing::readFile(folder / "document.bbl");
    for (const auto& record : records)
        EXPECT_NE(bibliographyItems.find("\\bibitem{" + record.bibTeXKey + "}"), std::string::npos) << record.bibTeXKey;
    const std::string log = testing::readFile(folder / "document.log");
    EXPECT_EQ(log.find("undefined"), std::string::npos) << log;
}

} // namespace
} // namespace quillbrae
