/*
 * Turns the metadata read from one file into optional QString values, one per citation field plus
 * an optional text sample, and later writes them into a DocumentEntity together with an extraction
 * state. A value comes either from the ExtractedMetadata constructor, marked extracted, or from
 * failed(), with every field absent. apply() then copies each field to the document's setter of
 * the same kind.
 */
#include "Foundation/ExtractedFields.h"

#include "Foundation/DocumentEntity.h"

#include "Citation/ExtractedMetadata.h"
#include "Platform/Text.h"

namespace quillbrae {
namespace {

std::optional<QString> toQString(const std::optional<std::string>& text)
{
    // An absent string stays absent rather than becoming an empty QString, so apply() hands
    // nullopt to the document's setter.
    if (!text)
        return std::nullopt;
    return QString::fromStdString(*text);
}

} // namespace

ExtractedFields ExtractedFields::failed()
{
    ExtractedFields fields;
    // Reaches the private default constructor, so every optional field stays nullopt and only the
    // state is set.
    fields.state = DocumentExtractionState::failed;
    return fields;
}

ExtractedFields::ExtractedFields(const ExtractedMetadata& metadata)
    : title(toQString(metadata.best(CitationField::title))), author(toQString(metadata.best(CitationField::author))),
      year(toQString(metadata.best(CitationField::year))), doi(toQString(metadata.best(CitationField::doi))),
      arxiv(toQString(metadata.best(CitationField::arxiv))), pmid(toQString(metadata.best(CitationField::pmid))),
      isbn(toQString(metadata.best(CitationField::isbn))),
      publisher(toQString(metadata.best(CitationField::publisher))), state(DocumentExtractionState::extracted)
{
    // The text is only needed where a later pass must find the title from it.
    if (!title && metadata.fullText)
        sampleText = QString::fromStdString(graphemePrefix(*metadata.fullText, sampleTextLength));
}

void ExtractedFields::apply(DocumentEntity& document) const
{
    document.setExtractedTitle(title);
    document.setExtractedAuthor(author);
    document.setExtractedYear(year);
    document.setExtractedDOI(doi);
    document.setExtractedArxiv(arxiv);
    document.setExtractedPMID(pmid);
    document.setExtractedISBN(isbn);
    document.setExtractedPublisher(publisher);
    document.setSampleText(sampleText);
    document.setExtractionState(state);
    // Review is asked for only on failure; an extracted result leaves the document's review flag
    // as it was.
    if (state == DocumentExtractionState::failed)
        document.setNeedsReview(true);
}

} // namespace quillbrae
