/*
 * Builds the default export file name: the title is lower-cased and folded, reduced to a slug of
 * kept characters with single hyphens between runs, cut to whole characters within the byte limit,
 * then joined to the hash's first 8 characters and the format's extension.
 */
#include "Charts/VisualizationExportFileName.h"

#include "Platform/ICUSupport.h"
#include "Platform/Text.h"

namespace quillbrae::VisualizationExportService {

char32_t slugCharacter(char32_t character)
{
    // Letters, marks and digits stay; anything else, hyphen and underscore included, becomes a
    // separator.
    return isAlphanumeric(character) ? character : U'-';
}

std::string defaultFileName(std::string_view title, std::string_view contentHash, VisualizationExportFormat format)
{
    // Lower-casing comes before folding, so "Café" becomes "cafe".
    const std::string folded = foldedDiacritics(lowercased(title));
    std::string slug;
    bool pendingHyphen = false;
    for (std::size_t index = 0; index < folded.size();) {
        const char32_t character = slugCharacter(icusupport::nextCodePoint(folded, index));
        if (character == U'-') {
            // A separator only marks a hyphen as pending, and only once something is kept, so
            // leading runs vanish and any run becomes one hyphen: "  --Spaced   out--  " gives
            // "spaced-out".
            pendingHyphen = !slug.empty();
            continue;
        }
        // The pending hyphen is written only when a kept character follows, so the loop never ends
        // the slug with one.
        if (pendingHyphen)
            slug.push_back('-');
        pendingHyphen = false;
        icusupport::appendUTF8(slug, character);
    }
    // The cut can still end at a hyphen: 119 'a's plus " bc" gives 122 bytes, and cutting to 120
    // leaves a trailing "-", removed below.
    slug = graphemePrefixFitting(slug, slug.size(), kMaximumSlugBytes);
    while (slug.ends_with('-'))
        slug.pop_back();
    if (slug.empty())
        slug = "visualization";
    // Only the hash's first 8 characters are lower-cased: "3FA9B2C1D0" gives "3fa9b2c1".
    return slug + "-" + lowercased(graphemePrefix(contentHash, 8)) + "." + std::string(rawValue(format));
}

} // namespace quillbrae::VisualizationExportService
