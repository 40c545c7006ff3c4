/*
 * Runs DocumentIdentifiers::find over a table of page sets and compares each result with the
 * identifiers expected. Each case is named after the rule it checks: which headings start a
 * reference list, how wrapped DOIs are joined, which DOI wins, when a running header or footer
 * counts, and what becomes of no pages. A mismatch reports the case name and the found identifiers
 * as JSON.
 */
#include "Citation/DocumentIdentifiers.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace quillbrae {
namespace {

// Writes the identifiers through their to_json into ordered JSON, so a failing case prints every
// found field in the order to_json sets them.
std::string describe(const ParsedIdentifiers& identifiers)
{
    nlohmann::ordered_json json;
    to_json(json, identifiers);
    return json.dump();
}

struct DocumentCase {
    const char* name;
    std::vector<std::string> pages;
    ParsedIdentifiers expected;
};

// One cited DOI, linked DOI, PMID, arXiv identifier and ISBN; cases add this as a later page, so
// finding any of them means the list was not cut off.
const std::string kReferenceList = "References\n"
                                   "[1] A. Roe. A survey. doi:10.1000/cited.one\n"
                                   "[2] B. Poe. Methods. https://doi.org/10.1000/cited.two\n"
                                   "[3] C. Moe. Trials. PMID: 11111111\n"
                                   "[4] D. Noe. Attention. arXiv:1706.03762\n"
                                   "[5] E. Zoe. A book. ISBN 978-0-306-40615-7";

// The expected values show find's normal forms: the ISBN loses its hyphens, the arXiv version "v2"
// is dropped and a DOI is lower-cased, as "NAR/gkz123" becomes "nar/gkz123". A footer DOI after
// the heading counts because the same one closes both pages; two different reference DOIs on the
// pages' last lines give nothing.
const DocumentCase kDocumentCases[] = {
    {"a reference list full of other identifiers", {"A Study of Things\nWe study things.", kReferenceList}, {}},
    {"the list's heading numbered and in capitals",
     {"A Study\nWe study things.\n7. REFERENCES\n10.1000/cited.one"},
     {}},
    {"a bibliography", {"A Study\nBibliography:\n10.1000/cited.one"}, {}},
    {"literature cited", {"A Study\nII. Literature Cited\n10.1000/cited.one"}, {}},
    {"the word within a sentence starts no list", {"See the references below.\n10.1000/own"}, {.doi = "10.1000/own"}},
    {"the document's own identifiers before the list",
     {"A Study\narXiv:2101.01234v2 [cs.CL]\nPubMed ID: 22222222\nISBN 0-306-40615-2", kReferenceList},
     {.arxiv = "2101.01234", .pmid = "22222222", .isbn = "0306406152"}},
    {"a DOI wrapped after a dot",
     {"A Study\nhttps://doi.org/10.1016/j.cell.\n2020.01.001\nWe study things.", kReferenceList},
     {.doi = "10.1016/j.cell.2020.01.001"}},
    {"a DOI wrapped after a slash", {"DOI: 10.1093/\nNAR/gkz123"}, {.doi = "10.1093/nar/gkz123"}},
    {"a DOI wrapped after a hyphen", {"doi:10.1038/s41586-\n020-2012-7"}, {.doi = "10.1038/s41586-020-2012-7"}},
    {"a DOI ending a sentence", {"Data: 10.5061/dryad.abc.\nThe next sentence."}, {.doi = "10.5061/dryad.abc"}},
    {"a DOI before a numbered heading", {"Data: 10.5061/dryad.abc.\n2. Methods"}, {.doi = "10.5061/dryad.abc"}},
    {"a labelled DOI wins over an earlier bare one",
     {"We replicate 10.1000/cited.inline here.\nDOI: 10.5555/own"},
     {.doi = "10.5555/own"}},
    {"a linked DOI in the first page's header",
     {"https://doi.org/10.1007/s00000-020-0001-1\nA Study\nReferences\n[1] doi:10.1000/cited"},
     {.doi = "10.1007/s00000-020-0001-1"}},
    {"a DOI in the running footer of the reference pages",
     {"A Study\nWe study things.\nReferences\n[1] doi:10.1000/cited.one\nPLOS ONE | https://doi.org/10.5555/own.2020",
      "[2] doi:10.1000/cited.two\n[3] doi:10.1000/cited.three\nPLOS ONE | https://doi.org/10.5555/own.2020"},
     {.doi = "10.5555/own.2020"}},
    {"a reference's DOI that falls on a page's last line",
     {"A Study\nReferences\n[1] A. Roe. A survey.\nhttps://doi.org/10.1000/cited.one",
      "[2] B. Poe.\ndoi:10.1000/cited.two"},
     {}},
    {"a legacy DOI kept whole",
     {"DOI: 10.1002/(SICI)1097-4571(199806)49:8<693::AID-ASI4>3.0.CO;2-0"},
     {.doi = "10.1002/(sici)1097-4571(199806)49:8<693::aid-asi4>3.0.co;2-0"}},
    {"no pages", {}, {}},
};

// EXPECT_EQ rather than an assertion keeps the loop going, so every failing case is reported in
// one run.
TEST(DocumentIdentifiers, FindsTheDocumentsOwnIdentifiersAndNotThoseItCites)
{
    for (const auto& c : kDocumentCases) {
        const auto found = DocumentIdentifiers::find(c.pages);
        EXPECT_EQ(found, c.expected) << c.name << "\nfound: " << describe(found);
    }
}

} // namespace
} // namespace quillbrae
