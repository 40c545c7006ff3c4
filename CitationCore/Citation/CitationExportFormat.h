#pragma once

#include "Citation/Citation.h"

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillbrae {

// The four exchange formats the export panel offers, in the order it offers them.
class CitationExportFormat {
public:
    enum Value { bibtex, ris, cslJSON, csv };

    constexpr CitationExportFormat(Value value) : value_(value) { }

    static constexpr std::array<CitationExportFormat, 4> allCases() { return {bibtex, ris, cslJSON, csv}; }

    // Only the exact raw values name a format.
    static std::optional<CitationExportFormat> fromRawValue(std::string_view rawValue);

    std::string_view rawValue() const;
    std::string_view fileExtension() const;
    std::string_view displayName() const;

    // The whole export as UTF-8 text. Only the CSL-JSON writer can fail, and its error is passed on
    // rather than replaced by an empty document that would look like a successful export.
    std::string render(const std::vector<Citation>& citations) const;

    constexpr Value value() const { return value_; }
    friend constexpr bool operator==(CitationExportFormat, CitationExportFormat) = default;

private:
    Value value_;
};

} // namespace quillbrae

template <>
struct std::hash<quillbrae::CitationExportFormat> {
    std::size_t operator()(quillbrae::CitationExportFormat format) const noexcept
    {
        return std::hash<int>{}(static_cast<int>(format.value()));
    }
};
