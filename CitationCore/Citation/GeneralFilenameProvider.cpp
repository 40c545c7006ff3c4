/*
 * Turns a file's text into a suggested file-name stem. The fixed instructions, a prompt built from
 * the content type and text, and the schema go to the on-device model in one call. The JSON reply
 * is read as a GeneralFilenameSchema, and its stem is sanitised by GeneralFilenameMapper.
 */
#include "Citation/GeneralFilenameProvider.h"

#include "Citation/GeneralFilenameMapper.h"
#include "Citation/GeneralFilenameSchema.h"
#include "Platform/JSONReader.h"

namespace quillbrae {
namespace {

constexpr std::string_view kInstructions =
    "You name files. Given the text content (or OCR/description) of a file, propose a short,\n"
    "descriptive filename stem of 3 to 6 words \u2014 no file extension, no path characters. If the\n"
    "content is too sparse to name meaningfully, leave the stem nil.";

// Puts the content type first, then a blank line, then the text, neither trimmed: "pdf" and "hi"
// give "Content type: pdf\n\nFile content:\nhi".
std::string prompt(const std::string& text, const std::string& contentType)
{
    return "Content type: " + contentType + "\n\nFile content:\n" + text;
}

} // namespace

GeneralFilenameProvider::GeneralFilenameProvider(const OnDeviceLanguageModel& model) : model_(model)
{
}

std::optional<std::string> GeneralFilenameProvider::suggestFilename(const std::string& fromText,
                                                                    const std::string& contentType,
                                                                    std::stop_token stopToken) const
{
    const auto reply = model_.respond(std::string(kInstructions), prompt(fromText, contentType),
                                      GeneralFilenameSchema::schema(), stopToken);
    return GeneralFilenameMapper::stem(GeneralFilenameSchema::fromJSON(JSONReader(reply)).stem);
}

} // namespace quillbrae
