/*
 * Maps each export format to its raw value, file extension and display name through one table
 * indexed by the enumerator, and sends render to the exporter for that format. fromRawValue walks
 * allCases and compares against the same table, so the enum, allCases and the table rows must stay
 * in the same order.
 */
#include "Citation/CitationExportFormat.h"

#include "Citation/BibTeXExporter.h"
#include "Citation/CSLJSONExporter.h"
#include "Citation/CSVExporter.h"
#include "Citation/RISExporter.h"

namespace quillbrae {
namespace {

// One row per format. The array below relies on the enumerators counting from 0 in declaration
// order, so a new format needs a row here in the matching position.
struct FormatNames {
    std::string_view rawValue;
    std::string_view fileExtension;
    std::string_view displayName;
};

// Indexed by CitationExportFormat::Value.
constexpr std::array<FormatNames, 4> kFormatNames = {{
    {"bibtex", "bib", "BibTeX"},
    {"ris", "ris", "RIS"},
    {"cslJSON", "json", "CSL-JSON"},
    {"csv", "csv", "CSV"},
}};

} // namespace

std::optional<CitationExportFormat> CitationExportFormat::fromRawValue(std::string_view rawValue)
{
    // Exact byte comparison, so "BibTeX", "bib" or "CSLJSON" give nullopt and "cslJSON" is the
    // only spelling that selects CSL-JSON.
    for (auto format : allCases())
        if (format.rawValue() == rawValue)
            return format;
    return std::nullopt;
}

std::string_view CitationExportFormat::rawValue() const
{
    return kFormatNames[value_].rawValue;
}

std::string_view CitationExportFormat::fileExtension() const
{
    return kFormatNames[value_].fileExtension;
}

std::string_view CitationExportFormat::displayName() const
{
    return kFormatNames[value_].displayName;
}

std::string CitationExportFormat::render(const std::vector<Citation>& citations) const
{
    if (value_ == bibtex)
        return BibTeXExporter::exportCitations(citations);
    if (value_ == ris)
        return RISExporter::exportCitations(citations);
    if (value_ == cslJSON)
        return CSLJSONExporter::string(citations);
    // Reached only by csv, the one enumerator without its own branch above.
    return CSVExporter::exportCitations(citations);
}

} // namespace quillbrae
