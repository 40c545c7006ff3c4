/*
 * Builds consolidation items for documents that have no citation. An extracted title that is
 * non-empty after trimming becomes the item's title and keeps the author and original name.
 * Otherwise the original name is replaced by a fallback made of a kind word, the UTC creation date
 * or "undated", the first six hash characters and the extension. Either way year and journal are
 * left absent.
 */
#include "FileOperations/GeneralRenamePlanner.h"

#include "Platform/Text.h"

#include <charconv>

namespace quillbrae::GeneralRenamePlanner {

namespace {

// Both PDFs and rich documents are called "document"; the return after the switch covers values
// outside the enumerators.
std::string_view kindWord(DocumentCategory category)
{
    switch (category) {
    case DocumentCategory::pdf:
    case DocumentCategory::richDocument:
        return "document";
    case DocumentCategory::image:
        return "image";
    case DocumentCategory::text:
        return "text";
    case DocumentCategory::web:
        return "page";
    }
    return "document";
}

// As "%0<width>d" prints it; the clock's dates have no negative parts.
std::string zeroPadded(unsigned value, std::size_t width)
{
    // to_chars writes the decimal digits, and shorter text is padded on the left: 3 at width 2
    // gives "03". Text already longer than the width is kept whole.
    char digits[16];
    const auto end = std::to_chars(std::begin(digits), std::end(digits), value).ptr;
    std::string text(digits, end);
    if (text.size() < width)
        text.insert(0, width - text.size(), '0');
    return text;
}

std::string dateText(std::optional<std::chrono::system_clock::time_point> date)
{
    if (!date)
        return "undated";
    // system_clock counts UTC, so flooring to days gives the UTC calendar day.
    const std::chrono::year_month_day day{std::chrono::floor<std::chrono::days>(*date)};
    return zeroPadded(static_cast<unsigned>(static_cast<int>(day.year())), 4) + "-"
        + zeroPadded(static_cast<unsigned>(day.month()), 2) + "-" + zeroPadded(static_cast<unsigned>(day.day()), 2);
}

} // namespace

ConsolidationItem item(const UUID& id, const std::string& originalName, DocumentCategory category,
                       const std::string& fileExtension, const std::string& sha256,
                       std::optional<std::chrono::system_clock::time_point> creationDate,
                       const std::optional<std::string>& extractedTitle,
                       const std::optional<std::string>& extractedAuthor)
{
    // substr takes fewer characters when the hash is shorter, so "abc" gives "abc" and an empty
    // hash gives an empty prefix, as in "document-undated-.pdf".
    const std::string prefix = sha256.substr(0, 6);
    if (extractedTitle) {
        std::string title = trimmedWhitespaceAndNewlines(*extractedTitle);
        if (!title.empty())
            return {id,           extractedAuthor, std::move(title), std::nullopt,
                    std::nullopt, fileExtension,   sha256,           originalName};
    }
    // With no usable title, the author is dropped too, and the fallback name becomes the original
    // name that the planner uses as the base name.
    return {id,           std::nullopt,  std::nullopt, std::nullopt,
            std::nullopt, fileExtension, sha256,       fallbackName(category, fileExtension, creationDate, prefix)};
}

std::string fallbackName(DocumentCategory category, std::string_view fileExtension,
                         std::optional<std::chrono::system_clock::time_point> date, std::string_view sha256Prefix)
{
    // For example, pdf, noon on 5 January 2024 and "a1b2c3" give "document-2024-01-05-a1b2c3", and
    // then ".pdf".
    std::string name = std::string(kindWord(category)) + "-" + dateText(date) + "-" + std::string(sha256Prefix);
    if (!fileExtension.empty())
        name += "." + std::string(fileExtension);
    return name;
}

} // namespace quillbrae::GeneralRenamePlanner
