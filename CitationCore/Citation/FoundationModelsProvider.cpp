/*
 * Asks an OnDeviceLanguageModel for a citation. It sends fixed instructions, a lead line followed
 * by the document text, and ExtractedCitation's schema. It parses the JSON reply into the five
 * answer fields and passes them to FoundationCitationMapper. Errors from the model, from parsing,
 * or from cancellation are not caught here.
 */
#include "Citation/FoundationModelsProvider.h"

#include "Citation/ExtractedCitation.h"
#include "Citation/FoundationCitationMapper.h"
#include "Platform/JSONReader.h"

namespace quillbrae {
namespace {

// A test compares this exact text, so any change here must be made there too.
constexpr std::string_view kInstructions =
    "You extract bibliographic metadata from the first page of an academic document.\n"
    "Classify each piece of text: the title is the prominent heading; authors are people;\n"
    "the venue is the journal or conference; the year is the publication date. Never put a\n"
    "venue, date, or publisher in the authors list. Copy values verbatim and leave a field\n"
    "nil if you cannot determine it from the text.";

constexpr std::string_view kPromptLead = "Extract the citation fields from this document text:\n\n";

} // namespace

// Only a reference is kept, so the model must outlive the provider.
FoundationModelsProvider::FoundationModelsProvider(const OnDeviceLanguageModel& model) : model_(model)
{
}

std::optional<Citation> FoundationModelsProvider::extract(const std::string& fromText, std::stop_token stopToken) const
{
    const auto reply = model_.respond(std::string(kInstructions), std::string(kPromptLead) + fromText,
                                      ExtractedCitation::schema(), stopToken);
    // A reply of the wrong shape throws while parsing; the mapper is reached only with well-formed
    // fields.
    const auto answer = ExtractedCitation::fromJSON(JSONReader(reply));
    return FoundationCitationMapper::citation(answer.title, answer.authors, answer.year, answer.doi, answer.venue);
}

} // namespace quillbrae
