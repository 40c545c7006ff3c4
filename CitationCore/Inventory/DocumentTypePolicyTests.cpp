/*
 * Checks DocumentTypePolicy against a table of type identifiers and expected categories. The table
 * covers every rule, text types that an earlier rule claims, and formats left out.
 */
#include "Inventory/DocumentTypePolicy.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace quillbrae {
namespace {

struct PolicyCase {
    std::string_view identifier;
    std::optional<DocumentCategory> category;
};

// Rows expecting nullopt check that close relatives of accepted formats, such as spreadsheets
// beside word-processing files, and also containers and plain data, are refused.
const PolicyCase kPolicyCases[] = {
    {"com.adobe.pdf", DocumentCategory::pdf},
    {"public.jpeg", DocumentCategory::image},
    {"public.png", DocumentCategory::image},
    {"public.heic", DocumentCategory::image},
    {"public.svg-image", DocumentCategory::image},
    // HTML is text too, and RTF as well: the earlier rule wins.
    {"public.html", DocumentCategory::web},
    {"public.xhtml", DocumentCategory::web},
    {"public.rtf", DocumentCategory::richDocument},
    {"com.apple.rtfd", DocumentCategory::richDocument},
    {"org.openxmlformats.wordprocessingml.document", DocumentCategory::richDocument},
    {"com.microsoft.word.doc", DocumentCategory::richDocument},
    {"org.oasis-open.opendocument.text", DocumentCategory::richDocument},
    {"public.plain-text", DocumentCategory::text},
    {"net.daringfireball.markdown", DocumentCategory::text},
    {"org.tug.tex", DocumentCategory::text},
    {"org.docutils.restructuredtext", DocumentCategory::text},
    {"public.comma-separated-values-text", DocumentCategory::text},
    {"public.json", DocumentCategory::text},
    {"public.shell-script", DocumentCategory::text},
    // Office relatives are compared by identifier, so they stay out.
    {"org.openxmlformats.spreadsheetml.sheet", std::nullopt},
    {"org.oasis-open.opendocument.spreadsheet", std::nullopt},
    {"public.zip-archive", std::nullopt},
    {"org.idpf.epub-container", std::nullopt},
    {"public.data", std::nullopt},
    {"public.unix-executable", std::nullopt},
    {"public.folder", std::nullopt},
};

TEST(DocumentTypePolicy, MapsTypesToCategoriesInRuleOrder)
{
    // The policy holds no state, so one instance serves every row.
    const DocumentTypePolicy policy;
    for (const auto& c : kPolicyCases) {
        const auto type = UniformType::fromIdentifier(c.identifier);
        // ASSERT ends the test at the first identifier the platform does not know, since
        // dereferencing an empty type below would be undefined.
        ASSERT_TRUE(type) << c.identifier;
        // Streaming the identifier names the failing row, because one test covers the whole table.
        EXPECT_EQ(policy.category(*type), c.category) << c.identifier;
    }
}

} // namespace
} // namespace quillbrae
