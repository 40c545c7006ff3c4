#pragma once

#include "Citation/CitationAuthor.h"
#include "Platform/PDFPageLayout.h"

#include <optional>
#include <string>
#include <vector>

namespace quillbrae {

// What the first page of a work shows of its title and authors.
struct TitlePageReading {
    std::optional<std::string> title;
    std::vector<CitationAuthor> authors;
};

// Reads the title and the authors of a work from the layout of its first page, as a reader's eye
// finds them: the title is the largest type in the upper part of the page that is not the
// journal's banner, a running head, a label or a stamp; a title over several lines is joined, and
// a subtitle set below it is kept after a colon. The authors are the lines of names below the
// title in one style, down to the abstract; or the line after "by" on a title page; or a group's
// name where no person is named. The title is kept as printed, capitals included.
//
// What the page does not show plainly is left out: a page whose largest type is no larger than its
// running text, or whose only large line is a list of names, has no title here.
namespace TitlePageReader {

TitlePageReading read(const PDFPageLayout& page);

} // namespace TitlePageReader

} // namespace quillbrae
