/*
 * Runs one table of file names and content types through CaptureRoutingPolicy and checks the whole
 * proposal for each row. Rows are grouped by the rule that should decide. Several pair an
 * extension with a conflicting type, to pin down which rule comes first.
 */
#include "Workbench/CaptureRoutingPolicy.h"

#include <gtest/gtest.h>

#include <optional>

namespace quillbrae {
namespace {

struct RoutingCase {
    std::string_view filename;
    // Absent means no identifier is passed; an empty identifier is a separate case that also ends
    // at the fallback.
    std::optional<std::string_view> contentType;
    WorkbenchRoute route;
    double confidence;
    std::string_view ruleIdentifier;
    std::string_view explanation;
};

// These must match the policy's explanation texts exactly, since the test compares them as
// strings.
constexpr std::string_view kData = "Recognized dataset format";
constexpr std::string_view kImage = "Recognized image format";
constexpr std::string_view kDocument = "Recognized paper or document format";
constexpr std::string_view kUnsupported = "This item needs manual review";
constexpr std::string_view kFallback = "No safe automatic route";

// "observations.csv" with a PDF type and "paper.pdf" with a HEIC type show the order: dataset
// extension, then image, then document. "measurements" with a CSV text type lands in papers
// because only an extension selects data.
const RoutingCase kRoutingCases[] = {
    // Dataset extensions, whatever the content type says.
    {"survey.XLSX", std::nullopt, WorkbenchRoute::data, 0.99, "extension.data", kData},
    {"observations.csv", "com.adobe.pdf", WorkbenchRoute::data, 0.99, "extension.data", kData},
    {"dir/trail.geojson", std::nullopt, WorkbenchRoute::data, 0.99, "extension.data", kData},
    {"store.sqlite3", "public.image", WorkbenchRoute::data, 0.99, "extension.data", kData},
    // Images by extension, then by content type.
    {"figure.png", "com.adobe.pdf", WorkbenchRoute::media, 0.99, "type.image", kImage},
    {"IMG_0001.HEIC", std::nullopt, WorkbenchRoute::media, 0.99, "type.image", kImage},
    {"scan", "public.image", WorkbenchRoute::media, 0.99, "type.image", kImage},
    {"scan", "public.jpeg", WorkbenchRoute::media, 0.99, "type.image", kImage},
    {"paper.pdf", "public.heic", WorkbenchRoute::media, 0.99, "type.image", kImage},
    // Documents by extension, then PDF, text and HTML content types.
    {"paper.pdf", std::nullopt, WorkbenchRoute::papers, 0.96, "type.document", kDocument},
    {"notes.Md", "public.folder", WorkbenchRoute::papers, 0.96, "type.document", kDocument},
    {"book.epub", std::nullopt, WorkbenchRoute::papers, 0.96, "type.document", kDocument},
    {"download", "com.adobe.pdf", WorkbenchRoute::papers, 0.96, "type.document", kDocument},
    {"README", "public.plain-text", WorkbenchRoute::papers, 0.96, "type.document", kDocument},
    {"measurements", "public.comma-separated-values-text", WorkbenchRoute::papers, 0.96, "type.document", kDocument},
    {"page", "public.html", WorkbenchRoute::papers, 0.96, "type.document", kDocument},
    // Folders and programs are never routed automatically.
    {"Fieldwork", "public.folder", WorkbenchRoute::inbox, 1.0, "type.unsupported", kUnsupported},
    {"Report.rtfd", "com.apple.rtfd", WorkbenchRoute::inbox, 1.0, "type.unsupported", kUnsupported},
    {"tool", "public.unix-executable", WorkbenchRoute::inbox, 1.0, "type.unsupported", kUnsupported},
    // What nothing recognises.
    {"archive.zip", std::nullopt, WorkbenchRoute::inbox, 0.5, "fallback.unknown", kFallback},
    {"archive.zip", "public.zip-archive", WorkbenchRoute::inbox, 0.5, "fallback.unknown", kFallback},
    {"mystery", "com.example.unknown", WorkbenchRoute::inbox, 0.5, "fallback.unknown", kFallback},
    {"mystery", "", WorkbenchRoute::inbox, 0.5, "fallback.unknown", kFallback},
    {"", std::nullopt, WorkbenchRoute::inbox, 0.5, "fallback.unknown", kFallback},
    {".csv", std::nullopt, WorkbenchRoute::inbox, 0.5, "fallback.unknown", kFallback},
    {"csv", std::nullopt, WorkbenchRoute::inbox, 0.5, "fallback.unknown", kFallback},
    {"table.csv.", std::nullopt, WorkbenchRoute::inbox, 0.5, "fallback.unknown", kFallback},
    // A trailing "/" is ignored when finding the last piece.
    {"exports/table.csv/", std::nullopt, WorkbenchRoute::data, 0.99, "extension.data", kData},
    {"photos.png/raw", std::nullopt, WorkbenchRoute::inbox, 0.5, "fallback.unknown", kFallback},
};

// Every row is checked in one test, so a failure names its row through the message rather than
// through the test name.
TEST(CaptureRoutingPolicy, TheFirstMatchingRowDecides)
{
    const CaptureRoutingPolicy policy;
    for (const auto& c : kRoutingCases) {
        auto proposal = policy.proposal(c.filename, c.contentType);
        // The label puts the file name in quotes, so an empty name stays visible, and shows
        // "(none)" for a missing type.
        auto row = ::testing::Message() << '"' << c.filename << "\" " << c.contentType.value_or("(none)");
        EXPECT_EQ(proposal.route(), c.route) << row;
        // Exact comparison of doubles holds because the table and the policy write the same
        // literals, which parse to the same values.
        EXPECT_EQ(proposal.confidence(), c.confidence) << row;
        EXPECT_EQ(proposal.ruleIdentifier(), c.ruleIdentifier) << row;
        EXPECT_EQ(proposal.explanation(), c.explanation) << row;
    }
}

} // namespace
} // namespace quillbrae
