#pragma once

#include "Platform/RawValues.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quillbrae {

// The user's choice of file-name pattern for renamed and consolidated documents. Settings store
// it by its raw value.
class NamingTemplate {
public:
    enum Value { authorTitleYear, authorYearTitle, yearAuthorTitle, citekey, authorEtAlYearTitle };

    constexpr NamingTemplate(Value value) : value_(value) { }

    static constexpr NamingTemplate defaultTemplate() { return authorTitleYear; }
    static constexpr std::array<NamingTemplate, 5> allCases()
    {
        return {authorTitleYear, authorYearTitle, yearAuthorTitle, citekey, authorEtAlYearTitle};
    }

    // Only the exact raw values, letter case included, name a template.
    static std::optional<NamingTemplate> fromRawValue(std::string_view rawValue);

    std::string_view rawValue() const;
    std::string_view displayName() const;

    // A file name from a citation's free author string, title and year and a file's extension
    // (with or without its dot). Only the title is shortened to keep the name within
    // `maxUTF16Length` UTF-16 code units; beyond that, every name fits NAME_MAX with room for a
    // numbering and a sidecar suffix (GeneratedName::kFileNameByteLimit), and never begins with a
    // dot.
    std::string render(const std::optional<std::string>& author, std::string_view title,
                       std::optional<std::int64_t> year, std::string_view fileExtension,
                       std::size_t maxUTF16Length) const;

    constexpr Value value() const { return value_; }
    friend constexpr bool operator==(NamingTemplate, NamingTemplate) = default;

private:
    Value value_;
};

template <>
struct RawValues<NamingTemplate::Value> {
    static constexpr std::array<std::string_view, 5> names{"authorTitleYear", "authorYearTitle", "yearAuthorTitle",
                                                           "citekey", "authorEtAlYearTitle"};
};

} // namespace quillbrae

template <>
struct std::hash<quillbrae::NamingTemplate> {
    std::size_t operator()(quillbrae::NamingTemplate value) const noexcept
    {
        return std::hash<int>{}(static_cast<int>(value.value()));
    }
};
