/*
 * Tells a repository's cover sheet from an article page by counting the distinct notices found in
 * the page's text.
 */
#include "Citation/RepositoryCoverSheet.h"

#include "Platform/Text.h"
#include "Platform/TextPattern.h"

#include <set>

namespace quillbrae {

bool RepositoryCoverSheet::isCoverSheet(std::string_view pageText)
{
    // Built once and shared by every call; group 1 captures which notice matched.
    static const TextPattern notice(
        "\\b(repository|downloaded\\s+from|citation\\s+for\\s+(?:the\\s+)?published\\s+version|take[\\s-]+down\\s+"
        "policy|general\\s+rights|link\\s+to\\s+publication|please\\s+cite|terms\\s+of\\s+use|accepted\\s+manuscript|"
        "deposited|eprints|persistent\\s+link|version\\s+of\\s+record|this\\s+version\\s+is\\s+available|"
        "moral\\s+rights)\\b",
        {.caseInsensitive = true});
    // Lowercased into a set, so "Repository" and "repository" count as one notice however often
    // they appear.
    std::set<std::string> kinds;
    for (const TextMatch& match : notice.allMatches(pageText))
        kinds.insert(lowercased(match.group(1).value_or("")));
    return kinds.size() >= 3;
}

} // namespace quillbrae
