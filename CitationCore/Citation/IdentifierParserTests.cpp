/*
 * Drives the identifier parser through tables of cases, and each loop names the failing case in
 * its message. Check-digit cases pick a validator by name. Parse cases compare the whole
 * ParsedIdentifiers, so a case fails both when it misses an identifier and when it finds one it
 * does not list. The other tests cover a text holding all five kinds, the label flag and spans
 * from allDOIs, and the order and fixed fields of evidence claims.
 */
#include "Citation/IdentifierParser.h"

#include "Platform/Text.h"

#include <gtest/gtest.h>

namespace quillbrae {
namespace {

struct CheckDigitCase {
    const char* check;
    const char* text;
    bool valid;
};

// Worked sums: 9780306406157 weighted 1, 3, 1, 3, ... gives 100, which divides by 10, while a last
// 8 gives 101. 0306406152 weighted 10 down to 1 gives 132 = 12 × 11, while a last 3 gives 133. For
// 0000-0002-1825-0097 the doubled running total over fifteen digits reaches 1314; 1314 mod 11 is
// 5, and (12 − 5) mod 11 = 7 is its last digit. ISBN hyphens and a lower-case x fail because the
// validators take only the compact, upper-case form.
const CheckDigitCase kCheckDigitCases[] = {
    {"ISBN-13", "9780306406157", true},
    {"ISBN-13", "9780306406158", false},
    {"ISBN-13", "978030640615", false},
    {"ISBN-13", "97803064061570", false},
    {"ISBN-13", "978030640615X", false},
    {"ISBN-13", "978-0306406157", false},
    {"ISBN-13",
     "\xEF\xBC\x99\xEF\xBC\x97\xEF\xBC\x98"
     "0306406157",
     true}, // full-width 978: digits all the same
    {"ISBN-13", "", false},
    {"ISBN-10", "0306406152", true},
    {"ISBN-10", "0306406153", false},
    {"ISBN-10", "080442957X", true},
    {"ISBN-10", "080442957x", false}, // parse upper-cases before checking
    {"ISBN-10", "X804429570", false}, // only the last character may be X
    {"ISBN-10", "030640615", false},
    {"ISBN-10", "03064061522", false},
    {"ISBN-10", "0-306-40615-2", false},
    {"ORCID", "0000-0002-1825-0097", true},
    {"ORCID", "0000-0002-1694-233X", true},
    {"ORCID", "0000-0002-1694-233x", false},
    {"ORCID", "0000-0002-1825-0098", false},
    {"ORCID", "0000000218250097", true}, // hyphens only separate
    {"ORCID", "0000-0002-1825-009", false},
    {"ORCID", "0000-0002-1825-00970", false},
    {"ORCID", "A000-0002-1825-0097", false},
};

TEST(IdentifierParser, ChecksCheckDigits)
{
    for (const auto& c : kCheckDigitCases) {
        const std::string_view check = c.check;
        // Any name other than the two ISBN ones goes to the ORCID check.
        const bool valid = check == "ISBN-13" ? IdentifierParser::isValidISBN13(c.text)
            : check == "ISBN-10"              ? IdentifierParser::isValidISBN10(c.text)
                                              : IdentifierParser::isValidORCID(c.text);
        EXPECT_EQ(valid, c.valid) << c.check << " " << c.text;
    }
}

struct ParseCase {
    const char* text;
    // Designated initialisers leave unnamed fields empty, so {} expects no identifier at all.
    ParsedIdentifiers expected;
};

// Traces: in "(doi 10.1000/abc)." the match runs to the end, "." is trimmed, then ")" because the
// DOI holds no "(". "10.1000/abc;" keeps its ";" because only "." and "," are trimmed.
// "10.123/short" has three digits where four to nine are needed. In "pmid 123456789" the
// eight-digit group cannot end at a word boundary before a ninth digit. After the failed
// ORCID-shaped run, the later valid one is never tried.
const ParseCase kParseCases[] = {
    // DOI: lower-cased, with "." and "," trimmed from its end, and a closing bracket it does not open
    {"See doi:10.1038/NATURE12373.", {.doi = "10.1038/nature12373"}},
    {"(doi 10.1000/abc).", {.doi = "10.1000/abc"}},
    {"10.1000/abc;", {.doi = "10.1000/abc;"}},
    {"10.123/short is too short a prefix", {}},
    {"doi:10.1002/(SICI)1097-4571(199806)49:8<693::AID-ASI4>3.0.CO;2-0.",
     {.doi = "10.1002/(sici)1097-4571(199806)49:8<693::aid-asi4>3.0.co;2-0"}},
    {"(see 10.1016/S0140-6736(20)30183-5)", {.doi = "10.1016/s0140-6736(20)30183-5"}},
    {"<https://doi.org/10.1000/abc>", {.doi = "10.1000/abc"}},
    // arXiv: the new form wins over an earlier old form; the version is dropped
    {"arXiv:2101.01234v2", {.arxiv = "2101.01234"}},
    {"ARXIV:2101.01234", {.arxiv = "2101.01234"}},
    {"arXiv: hep-th/9901001", {.arxiv = "hep-th/9901001"}},
    {"arXiv:math.GT/0309136", {.arxiv = "math.GT/0309136"}},
    {"arXiv:hep-th/9901001 and later arXiv:2101.01234", {.arxiv = "2101.01234"}},
    {"2101.01234 without its prefix", {}},
    // PMID: a longer run of digits is no PMID at all, not a shorter one
    {"PMID: 31452104", {.pmid = "31452104"}},
    {"pmid31452104.", {.pmid = "31452104"}},
    {"PMID 7", {.pmid = "7"}},
    {"pmid 123456789", {}},
    {"PMID:12345678x", {}},
    {"PubMed ID: 31452104", {.pmid = "31452104"}},
    {"PubMedID 7", {.pmid = "7"}},
    // ISBN: separators dropped, upper case, the first run that passes its check digit
    {"ISBN 978-0-306-40615-7", {.isbn = "9780306406157"}},
    {"ISBN 0-306-40615-2", {.isbn = "0306406152"}},
    {"080442957x", {.isbn = "080442957X"}},
    {"ISBN 978 0 306 40615 7", {.isbn = "9780306406157"}},
    {"ISBN 978-0-306-40615-8 or 0-306-40615-2", {.isbn = "0306406152"}},
    {"ISBN 978-0-306-40615-8 only", {}},
    // ... and ten or thirteen digits inside a longer number are no ISBN
    {"Order 03064061521", {}},
    {"Serial 97803064061571", {}},
    // ORCID: only the first ORCID-shaped run is checked
    {"https://orcid.org/0000-0002-1825-0097", {.orcid = "0000-0002-1825-0097"}},
    {"0000-0002-1694-233X", {.orcid = "0000-0002-1694-233X"}},
    {"0000-0002-1694-233x", {}},
    {"0000-0002-1825-0098 then 0000-0002-1825-0097", {}},
    // no identifiers
    {"A plain sentence from 2019 with 42 pages.", {}},
    {"", {}},
};

// Lists the present identifiers as "name=value " pairs for failure messages; an empty string means
// none was found.
std::string describeParsed(const ParsedIdentifiers& identifiers)
{
    const auto part = [](const char* name, const std::optional<std::string>& value) {
        return value ? std::string{name} + "=" + *value + " " : std::string{};
    };
    return part("doi", identifiers.doi) + part("arxiv", identifiers.arxiv) + part("pmid", identifiers.pmid)
        + part("isbn", identifiers.isbn) + part("orcid", identifiers.orcid);
}

TEST(IdentifierParser, FindsTheDocumentedForms)
{
    for (const auto& c : kParseCases) {
        const auto parsed = IdentifierParser::parse(c.text);
        EXPECT_EQ(parsed, c.expected) << "text: " << c.text << "\nparsed: " << describeParsed(parsed);
    }
}

// One text holding all five kinds shows that finding one never stops another from being found,
// whatever their order in the text.
TEST(IdentifierParser, FindsEachIdentifierInTheWholeTextIndependently)
{
    const auto text = "ORCID 0000-0002-1825-0097, ISBN 0-306-40615-2, PMID: 31452104, arXiv:2101.01234v1, "
                      "https://doi.org/10.1000/XYZ.";
    // Each normalisation shows here: "XYZ." is lower-cased and loses its ".", the arXiv "v1" is
    // dropped, and the ISBN loses its hyphens.
    const ParsedIdentifiers expected{.doi = "10.1000/xyz",
                                     .arxiv = "2101.01234",
                                     .pmid = "31452104",
                                     .isbn = "0306406152",
                                     .orcid = "0000-0002-1825-0097"};
    EXPECT_EQ(IdentifierParser::parse(text), expected) << describeParsed(IdentifierParser::parse(text));
}

TEST(IdentifierParser, AllDOIsTellLabelledAndLinkedOnesFromBareOnes)
{
    // Label traces: "DOI: " and "doi.org/" end right before their DOIs. "(doi " ends with "doi "
    // on the same line, so the parenthesised DOI is labelled too. The last DOI follows a line
    // break, which empties the text looked back on, so the "doi:" above it does not count.
    const std::string text = "cites 10.1000/bare, DOI: 10.1000/Labelled and https://doi.org/10.1000/linked.\n"
                             "10.1000/own-line (doi 10.1000/in-parentheses) doi:\n10.1000/label-on-the-line-before";
    std::vector<std::pair<std::string, bool>> found;
    for (const auto& doi : IdentifierParser::allDOIs(text)) {
        found.emplace_back(doi.doi, doi.labelled);
        // The span is the raw match, which can be longer than the normalised DOI.
        // "10.1000/linked." keeps the sentence's "." until normalisation trims it, so only a
        // prefix test, after lower-casing, holds for every entry.
        EXPECT_EQ(lowercased(text.substr(doi.begin, doi.end - doi.begin)).starts_with(doi.doi), true) << doi.doi;
    }
    EXPECT_EQ(found,
              (std::vector<std::pair<std::string, bool>>{
                  {"10.1000/bare", false},
                  {"10.1000/labelled", true},
                  {"10.1000/linked", true},
                  {"10.1000/own-line", false},
                  {"10.1000/in-parentheses", true},
                  {"10.1000/label-on-the-line-before", false},
              }));
}

// The DOI stands last in the text but first among the claims, because evidence follows field
// order.
TEST(IdentifierParser, EvidenceClaimsEveryIdentifierFoundInFieldOrder)
{
    const auto text = "0000-0002-1825-0097 ISBN 0-306-40615-2 PMID: 31452104 arXiv:2101.01234 doi:10.1000/xyz";
    const auto claim = [](CitationField field, std::string value) {
        return ExtractionEvidence{field, std::move(value), EvidenceSource::identifierParse, std::nullopt, 1.0};
    };
    EXPECT_EQ(IdentifierParser::evidence(text),
              (std::vector{
                  claim(CitationField::doi, "10.1000/xyz"),
                  claim(CitationField::arxiv, "2101.01234"),
                  claim(CitationField::pmid, "31452104"),
                  claim(CitationField::isbn, "0306406152"),
                  claim(CitationField::orcid, "0000-0002-1825-0097"),
              }));
    // The claim carries the normalised DOI, in lower case and without the final ".".
    EXPECT_EQ(IdentifierParser::evidence("doi:10.1000/XYZ."), (std::vector{claim(CitationField::doi, "10.1000/xyz")}));
    EXPECT_TRUE(IdentifierParser::evidence("no identifiers here").empty());
}

} // namespace
} // namespace quillbrae
