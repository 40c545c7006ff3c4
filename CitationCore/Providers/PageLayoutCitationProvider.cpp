/*
 * Finds a citation in a PDF without a model. It reads the layout of the first page, or of the page
 * after it when the first is a repository cover sheet, and takes the title and authors from that
 * page. The year and DOI are searched in the text of every page read. Nothing is returned for an
 * unopenable or locked file or a first page with no layout. Cancellation is checked after each
 * page is read.
 */
#include "Providers/PageLayoutCitationProvider.h"

#include "Citation/DocumentIdentifiers.h"
#include "Citation/FoundationCitationMapper.h"
#include "Citation/PageLine.h"
#include "Citation/PrintedYear.h"
#include "Citation/RepositoryCoverSheet.h"
#include "Citation/TitlePageReader.h"
#include "Platform/Cancellation.h"
#include "Platform/PDFDocumentReader.h"

#include <string>
#include <vector>

namespace quillbrae {
std::optional<Citation> PageLayoutCitationProvider::extract(const RegularFile& file, std::stop_token stopToken) const
{
    const std::unique_ptr<PDFDocumentReader> reader = PDFDocumentReader::open(file);
    if (!reader || reader->isLocked())
        return std::nullopt;
    // The text of a page comes from its words, so that the engine reads each page once.
    std::optional<PDFPageLayout> article = reader->pageLayout(0);
    throwIfCancelled(stopToken);
    if (!article)
        return std::nullopt;
    std::vector<std::string> pages{PageLines::readingText(*article)};
    // On a cover sheet, pages holds the cover's text and then the article's, so the year and DOI
    // may come from either. If there is no second page, the cover itself stays the page read for
    // the title.
    if (RepositoryCoverSheet::isCoverSheet(pages.front())) {
        if (std::optional<PDFPageLayout> next = reader->pageLayout(1)) {
            pages.push_back(PageLines::readingText(*next));
            article = std::move(next);
        }
        throwIfCancelled(stopToken);
    }

    TitlePageReading reading = TitlePageReader::read(*article);
    return FoundationCitationMapper::citationWithAuthors(reading.title, std::move(reading.authors),
                                                         PrintedYear::find(pages), DocumentIdentifiers::find(pages).doi,
                                                         std::nullopt);
}

} // namespace quillbrae
