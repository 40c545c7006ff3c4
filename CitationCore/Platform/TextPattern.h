#pragma once

// Regular expressions in ICU syntax over UTF-8 text. Every match runs under a time limit, because
// the searched text comes from documents and outside services: a pattern that backtracks without
// end on hostile text stops at the limit, and a search that ran out of time finds nothing further.

#include <unicode/uversion.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

U_NAMESPACE_BEGIN
class RegexPattern;
U_NAMESPACE_END

namespace quillbrae {

struct TextPatternOptions {
    bool caseInsensitive = false;
    // "." also matches line terminators.
    bool dotMatchesLineSeparators = false;
    // "^" and "$" also match at line starts and ends.
    bool anchorsMatchLines = false;
};

// One capture of a match: its text and its byte range in the searched text.
struct TextCapture {
    std::string text;
    std::size_t begin = 0;
    std::size_t end = 0;

    friend bool operator==(const TextCapture&, const TextCapture&) = default;
};

struct TextMatch {
    // Index 0 is the whole match, index n capture group n; a group that took no part in the
    // match is absent.
    std::vector<std::optional<TextCapture>> captures;

    const TextCapture& whole() const;
    // The text of capture group `index`; absent when the group took no part in the match. An index
    // beyond the pattern's groups throws std::out_of_range.
    std::optional<std::string> group(std::size_t index) const;

    friend bool operator==(const TextMatch&, const TextMatch&) = default;
};

// A compiled pattern. Compile it once (a function-local static is the usual home) and use it from
// any number of threads: every call makes its own matcher from the shared compiled form.
class TextPattern {
public:
    // The default limit on the matching work of one call, in ICU's time steps (each on the order of
    // a millisecond; the default is a few seconds of matching on current machines). It lets the
    // patterns in use scan tens of megabytes of text.
    static constexpr std::int32_t defaultTimeLimit = 20000;

    // Throws std::invalid_argument for a pattern that does not compile, or a time limit that is
    // not positive.
    explicit TextPattern(std::string_view pattern, TextPatternOptions options = {},
                         std::int32_t timeLimit = defaultTimeLimit);

    // The leftmost match; absent when there is none or the time limit ran out.
    std::optional<TextMatch> firstMatch(std::string_view text) const;

    // All non-overlapping matches in text order. The limit covers the whole search: when it runs
    // out, the matches found until then are returned.
    std::vector<TextMatch> allMatches(std::string_view text) const;

    // Replaces every match by the template, in which "$n" stands for capture group n and "\"
    // escapes the next character. When the limit runs out, the matches found until then are
    // replaced and the rest of the text is kept as it was. A template naming a group the pattern
    // does not have throws std::invalid_argument.
    std::string replacingAll(std::string_view text, std::string_view replacementTemplate) const;

private:
    std::shared_ptr<const icu::RegexPattern> pattern_;
    std::int32_t timeLimit_;
};

} // namespace quillbrae
