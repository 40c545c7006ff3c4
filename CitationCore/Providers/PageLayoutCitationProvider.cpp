#include "Providers/PageLayoutCitationProvider.h"

#include "Citation/DocumentIdentifiers.h"
#include "Citation/FoundationCitationMapper.h"
#include "Citation/PrintedYear.h"
#include "Citation/RepositoryCoverSheet.h"
#include "Citation/TitlePageReader.h"
#include "Platform/Cancellation.h"
#include "Platform/PDFDocumentReader.h"

#include <limits>
#include <string>
#include <vector>

namespace quillbrae {
namespace {

// A cover sheet and the article's first page after it.
constexpr std::size_t kPagesRead = 2;

} // namespace

std::optional<Citation> PageLayoutCitationProvider::extract(const RegularFile& file, std::stop_token stopToken) const
{
    const std::unique_ptr<PDFDocumentReader> reader = PDFDocumentReader::open(file);
    if (!reader || reader->isLocked())
        return std::nullopt;
    std::vector<std::string> pages;
    for (PDFPageText& page : reader->pageTexts(kPagesRead, std::numeric_limits<std::size_t>::max()))
        pages.push_back(std::move(page.text));
    throwIfCancelled(stopToken);
    if (pages.empty())
        return std::nullopt;
    const int articlePage = pages.size() >= 2 && RepositoryCoverSheet::isCoverSheet(pages[0]) ? 1 : 0;
    const std::optional<PDFPageLayout> layout = reader->pageLayout(articlePage);
    throwIfCancelled(stopToken);
    if (!layout)
        return std::nullopt;

    TitlePageReading reading = TitlePageReader::read(*layout);
    return FoundationCitationMapper::citationWithAuthors(reading.title, std::move(reading.authors), PrintedYear::find(pages),
                                              DocumentIdentifiers::find(pages).doi, std::nullopt);
}

} // namespace quillbrae
