/*
 * Copies the citation list and strips bidirectional controls from every text field of every copy,
 * using the platform text helper. Type and year are left as they are, and the input list is not
 * changed.
 */
#include "Citation/CitationsWithoutBidirectionalControls.h"

#include "Platform/Text.h"

namespace quillbrae {
namespace {

void strip(std::string& text)
{
    text = withoutBidirectionalControls(text);
}

void strip(std::optional<std::string>& text)
{
    // An absent field stays absent, and an empty one stays present and empty.
    if (text)
        strip(*text);
}

} // namespace

std::vector<Citation> citationsWithoutBidirectionalControls(const std::vector<Citation>& citations)
{
    std::vector<Citation> stripped = citations;
    for (Citation& citation : stripped) {
        strip(citation.citationKey);
        strip(citation.title);
        // Both name parts of each author are stripped, the given name only when it is present.
        for (CitationAuthor& author : citation.authors) {
            strip(author.family);
            strip(author.given);
        }
        strip(citation.containerTitle);
        strip(citation.publisher);
        strip(citation.doi);
        strip(citation.isbn);
        strip(citation.url);
        strip(citation.abstract);
    }
    return stripped;
}

} // namespace quillbrae
