/*
 * Builds a DocumentTextArtifact from a PDF. The path overload only opens the file and hands it to
 * the RegularFile overload, which does all the work through one PDFDocumentReader. That overload
 * reads the page texts within the limits, sends each blank page to recognition, and records in two
 * flags where non-empty text came from. The flags decide the extraction method. After the pages
 * are read, the file is hashed and the non-empty pages are turned into spans.
 */
#include "Synthesis/PDFStudyArtifactExtractor.h"

#include "Citation/ExtractionError.h"
#include "Platform/Cancellation.h"
#include "Platform/PDFDocumentReader.h"
#include "Platform/RegularFile.h"
#include "Platform/RegularFileError.h"
#include "Platform/SHA256Hasher.h"
#include "Platform/Text.h"

#include <algorithm>
#include <memory>

namespace quillbrae {
namespace {

// Turns every RegularFileError into ExtractionError(unreadable), so that a path which cannot be
// opened fails the same way as a file that is not a PDF.
RegularFile openSource(const std::filesystem::path& from)
{
    try {
        return RegularFile::open(from);
    } catch (const RegularFileError&) {
        throw ExtractionError{ExtractionError::Kind::unreadable};
    }
}

// Without non-empty recognised text the method is embeddedText, even when no page had any text or
// there were no pages. Text layer plus recognition gives mixed, and recognition alone gives
// opticalCharacterRecognition.
DocumentTextExtractionMethod methodFor(bool textLayerUsed, bool recognitionUsed)
{
    if (!recognitionUsed)
        return DocumentTextExtractionMethod::embeddedText;
    return textLayerUsed ? DocumentTextExtractionMethod::mixed
                         : DocumentTextExtractionMethod::opticalCharacterRecognition;
}

} // namespace

// Clamping here is what lets Limits{3, -7} compare equal to Limits{3, 0}.
PDFStudyArtifactExtractor::Limits::Limits(std::int64_t maximumPages, std::int64_t maximumCharactersPerPage)
    : maximumPages_(std::max<std::int64_t>(maximumPages, 0)),
      maximumCharactersPerPage_(std::max<std::int64_t>(maximumCharactersPerPage, 0))
{
}

PDFStudyArtifactExtractor::PDFStudyArtifactExtractor(std::string extractionVersion, Limits limits)
    : extractionVersion_(std::move(extractionVersion)), limits_(limits)
{
}

DocumentTextArtifact PDFStudyArtifactExtractor::extract(const std::filesystem::path& from,
                                                        std::stop_token stopToken) const
{
    return extract(openSource(from), std::move(stopToken));
}

DocumentTextArtifact PDFStudyArtifactExtractor::extract(const RegularFile& file, std::stop_token stopToken) const
{
    const std::unique_ptr<PDFDocumentReader> reader = PDFDocumentReader::open(file);
    // A reader that is null and a reader that is locked both end as the same unreadable error.
    if (!reader || reader->isLocked())
        throw ExtractionError{ExtractionError::Kind::unreadable};

    // Limits are clamped to non-negative values, so this cast and the one for pages cannot wrap.
    const auto characterLimit = static_cast<std::size_t>(limits_.maximumCharactersPerPage());
    DocumentTextArtifact artifact{.extractorHash =
                                      SHA256Hasher::hash(std::string{extractorHashPrefix} + extractionVersion_),
                                  .extractionVersion = extractionVersion_};
    bool textLayerUsed = false;
    bool recognitionUsed = false;
    for (PDFPageText& page : reader->pageTexts(static_cast<std::size_t>(limits_.maximumPages()), characterLimit)) {
        throwIfCancelled(stopToken);
        std::string text = std::move(page.text);
        // A page whose text layer is blank is read from its image instead; one that cannot be
        // rendered keeps its text layer, white space and all.
        std::optional<std::string> recognized;
        // With a character limit of 0, every text layer arrives empty, so every page is sent to
        // recognition.
        if (trimmedWhitespaceAndNewlines(text).empty())
            recognized = reader->recognizedPageText(page.pageNumber - 1, stopToken);
        if (recognized) {
            // Recognised text gets the same grapheme cut as the text layer, so a limit of 4 turns
            // "Recognition works" into "Reco".
            text = graphemePrefix(*recognized, characterLimit);
            // Empty recognised text does not set the flag, so a page with nothing in its image
            // still counts as embeddedText.
            recognitionUsed = recognitionUsed || !text.empty();
        } else {
            textLayerUsed = textLayerUsed || !text.empty();
        }
        artifact.pages.push_back(DocumentPageText{.pageNumber = page.pageNumber, .text = std::move(text)});
    }
    artifact.extractionMethod = methodFor(textLayerUsed, recognitionUsed);

    // Hashed only after the pages were read, from the same descriptor: the hash names the bytes
    // that were read.
    artifact.sourceHash = SHA256Hasher::hashFile(file.descriptor(), stopToken);

    // Empty pages stay in pages but get no spans. Each span covers the whole page in graphemes, so
    // "Resu" gives offsets 0 to 4.
    for (const DocumentPageText& page : artifact.pages) {
        if (page.text.empty())
            continue;
        const PageTextSpan span{.pageNumber = page.pageNumber,
                                .startOffset = 0,
                                .endOffset = static_cast<std::int64_t>(graphemeCount(page.text))};
        // The title is copied into the section and then moved into the evidence span. Swapping
        // those two steps would leave the section title empty.
        std::string title = std::string{pageTitlePrefix} + std::to_string(page.pageNumber);
        artifact.sections.push_back(DocumentSectionSpan{.title = title, .span = span});
        artifact.evidence.push_back(DocumentEvidenceSpan{.label = std::move(title), .span = span});
    }
    return artifact;
}

} // namespace quillbrae
