/*
 * Compiles ICU regular expressions once and runs them over UTF-8 text. Each public call builds its
 * own Search, which makes a fresh matcher from the shared compiled pattern, points it at the text
 * and gives it the time limit. next() then advances the matcher, and current() copies every
 * capture group into a TextMatch with byte offsets. A time-out or backtracking-stack overflow ends
 * a search quietly, while other ICU failures, bad patterns and bad templates throw.
 */
#include "Platform/TextPattern.h"

#include "Platform/ICUSupport.h"

#include <unicode/regex.h>

#include <stdexcept>
#include <string>

namespace quillbrae {
namespace {

// Each option sets one ICU flag bit; with no option set the result is 0, and ICU's default
// matching rules hold.
uint32_t icuFlags(const TextPatternOptions& options)
{
    uint32_t flags = 0;
    if (options.caseInsensitive)
        flags |= UREGEX_CASE_INSENSITIVE;
    if (options.dotMatchesLineSeparators)
        flags |= UREGEX_DOTALL;
    if (options.anchorsMatchLines)
        flags |= UREGEX_MULTILINE;
    return flags;
}

// One run of a compiled pattern over one text. The matcher reads the UTF-8 bytes in place, so the
// positions it reports are byte offsets into the text.
class Search {
public:
    // The initializer list opens the UText before the body runs, so the matcher can be pointed at
    // it. The time limit is set on each new matcher, because every call gets its own.
    Search(const icu::RegexPattern& pattern, std::string_view text, int32_t timeLimit)
        : text_{text}, utext_{icusupport::openUTF8(text)}
    {
        UErrorCode status = U_ZERO_ERROR;
        matcher_.reset(pattern.matcher(status));
        icusupport::throwOnFailure(status, "RegexPattern::matcher");
        matcher_->reset(utext_.get());
        matcher_->setTimeLimit(timeLimit, status);
        icusupport::throwOnFailure(status, "RegexMatcher::setTimeLimit");
    }

    // Moves to the next match. Running out of time or backtracking stack ends the search as if no
    // further match existed: the text is outside input, and a hostile one must not stop the caller.
    bool next()
    {
        UErrorCode status = U_ZERO_ERROR;
        const bool found = matcher_->find(status);
        if (status == U_REGEX_TIME_OUT || status == U_REGEX_STACK_OVERFLOW)
            return false;
        icusupport::throwOnFailure(status, "RegexMatcher::find");
        return found;
    }

    TextMatch current() const
    {
        TextMatch match;
        const int32_t groupCount = matcher_->groupCount();
        // Group 0 is the whole match, so there is one slot more than the pattern has groups.
        match.captures.reserve(static_cast<std::size_t>(groupCount) + 1);
        for (int32_t group = 0; group <= groupCount; ++group) {
            UErrorCode status = U_ZERO_ERROR;
            const int64_t begin = matcher_->start64(group, status);
            const int64_t end = matcher_->end64(group, status);
            // Both calls share one status, so this single check also catches a failure of end64.
            icusupport::throwOnFailure(status, "RegexMatcher::start64");
            // ICU reports -1 for a group that took no part in the match. It becomes an empty
            // optional, so positions in captures still equal group numbers.
            if (begin < 0) {
                match.captures.emplace_back();
                continue;
            }
            const auto beginOffset = static_cast<std::size_t>(begin);
            const auto endOffset = static_cast<std::size_t>(end);
            match.captures.emplace_back(
                TextCapture{std::string{text_.substr(beginOffset, endOffset - beginOffset)}, beginOffset, endOffset});
        }
        return match;
    }

    icu::RegexMatcher& matcher() { return *matcher_; }

private:
    std::string_view text_;
    // utext_ is declared before matcher_, so the matcher is destroyed first and never outlives the
    // UText it reads.
    icusupport::UTextPointer utext_;
    std::unique_ptr<icu::RegexMatcher> matcher_;
};

} // namespace

const TextCapture& TextMatch::whole() const
{
    // Throws std::out_of_range on a TextMatch with no captures. Matches built by Search always
    // fill index 0.
    return captures.at(0).value();
}

std::optional<std::string> TextMatch::group(std::size_t index) const
{
    const std::optional<TextCapture>& capture = captures.at(index);
    if (!capture)
        return std::nullopt;
    return capture->text;
}

TextPattern::TextPattern(std::string_view pattern, TextPatternOptions options, std::int32_t timeLimit)
    : timeLimit_{timeLimit}
{
    // A limit of zero would switch the limit off.
    if (timeLimit <= 0)
        throw std::invalid_argument{"regular expression time limit must be positive"};
    UParseError parseError{};
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexPattern> compiled{
        icu::RegexPattern::compile(icusupport::unicodeFromUTF8(pattern), icuFlags(options), parseError, status)};
    // A shortage of memory is passed on as std::bad_alloc instead of being reported as an invalid
    // pattern.
    if (status == U_MEMORY_ALLOCATION_ERROR)
        throw std::bad_alloc{};
    if (U_FAILURE(status)) {
        throw std::invalid_argument{"invalid regular expression \"" + std::string{pattern} + "\" ("
                                    + u_errorName(status) + " at offset " + std::to_string(parseError.offset) + ")"};
    }
    // pattern_ is set only after a successful compile, so a throw above leaves no object with a
    // null pattern.
    pattern_ = std::move(compiled);
}

std::optional<TextMatch> TextPattern::firstMatch(std::string_view text) const
{
    // A new Search per call keeps this const method free of shared matcher state. That is what
    // lets one compiled pattern serve several threads at once.
    Search search{*pattern_, text, timeLimit_};
    if (!search.next())
        return std::nullopt;
    return search.current();
}

std::vector<TextMatch> TextPattern::allMatches(std::string_view text) const
{
    Search search{*pattern_, text, timeLimit_};
    std::vector<TextMatch> matches;
    while (search.next())
        matches.push_back(search.current());
    return matches;
}

std::string TextPattern::replacingAll(std::string_view text, std::string_view replacementTemplate) const
{
    Search search{*pattern_, text, timeLimit_};
    const icu::UnicodeString replacement = icusupport::unicodeFromUTF8(replacementTemplate);
    icu::UnicodeString result;
    while (search.next()) {
        UErrorCode status = U_ZERO_ERROR;
        search.matcher().appendReplacement(result, replacement, status);
        // These two statuses mean the template names a group the pattern lacks. Any other failure
        // goes through throwOnFailure instead.
        if (status == U_INDEX_OUTOFBOUNDS_ERROR || status == U_REGEX_INVALID_CAPTURE_GROUP_NAME)
            throw std::invalid_argument{"replacement template \"" + std::string{replacementTemplate}
                                        + "\" names a capture group the pattern does not have"};
        icusupport::throwOnFailure(status, "RegexMatcher::appendReplacement");
    }
    // appendTail adds the text after the last replaced match. After a time-out this is the
    // unsearched rest of the text, and with no match at all it is the whole text.
    search.matcher().appendTail(result);
    return icusupport::utf8FromUnicode(result);
}

} // namespace quillbrae
