/*
 * Recognises text lines in a leptonica image. Language codes become a tesseract model string,
 * DocumentLibraries::loaded() runs the recognition, and its status becomes either results or an
 * exception. recognize trims each line, drops blank ones and scales confidences from percent to
 * 0..1. recognizedText joins those lines and turns a TextRecognitionError into empty text, while
 * letting cancellation through.
 */
#include "Platform/VisionTextRecognizer.h"

#include "Platform/Cancellation.h"
#include "Platform/DocumentLibraries.h"
#include "Platform/Text.h"
#include "Platform/TextRecognitionError.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace quillbrae {
namespace {

struct LanguageModel {
    std::string_view languageCode;
    std::string_view modelName;
};

// Language codes are matched on their primary subtag ("en" of "en-US"), by the models this
// system installs.
constexpr LanguageModel kLanguageModels[] = {
    {"en", "eng"},
};

// Tesseract's name for the models of all the languages, such as "eng" or "eng+deu".
std::string modelNames(const std::vector<std::string>& languages)
{
    std::string names;
    for (const std::string& language : languages) {
        // The primary subtag, lowercased: "en-US" and "EN_gb" both give "en". A code with no
        // separator is taken whole, since find_first_of returns npos and substr then keeps
        // everything.
        const std::string primary = lowercased(std::string_view{language}.substr(0, language.find_first_of("-_")));
        const auto model = std::find_if(std::begin(kLanguageModels), std::end(kLanguageModels),
                                        [&](const LanguageModel& entry) { return entry.languageCode == primary; });
        // One unserved code rejects the whole list, so {"en-US", "xx"} throws even though "en" has
        // a model.
        if (model == std::end(kLanguageModels))
            throw TextRecognitionError(TextRecognitionError::Kind::unsupportedLanguages);
        // Several codes can share a model: {"en-US", "en-GB"} yields "eng", not "eng+eng".
        if (names.find(model->modelName) != std::string::npos)
            continue;
        if (!names.empty())
            names += '+';
        names += model->modelName;
    }
    // Reached only with an empty list.
    if (names.empty())
        throw TextRecognitionError(TextRecognitionError::Kind::unsupportedLanguages);
    return names;
}

} // namespace

std::vector<OCRLine> VisionTextRecognizer::recognize(const Pix& image, const std::vector<std::string>& languages,
                                                     std::stop_token stopToken)
{
    // Checked before model names are built, so a stopped token gives CancellationError even when
    // the languages are unsupported.
    throwIfCancelled(stopToken);
    const std::string models = modelNames(languages);
    RecognizedLines recognized = DocumentLibraries::loaded().recognize(image, models, stopToken);
    switch (recognized.status) {
    case RecognizedLines::Status::recognized:
        break;
    case RecognizedLines::Status::cancelled:
        throw CancellationError();
    case RecognizedLines::Status::engineUnavailable:
        throw TextRecognitionError(TextRecognitionError::Kind::engineUnavailable);
    case RecognizedLines::Status::recognitionFailed:
        throw TextRecognitionError(TextRecognitionError::Kind::recognitionFailed);
    }

    std::vector<OCRLine> lines;
    for (OCRLine& line : recognized.lines) {
        std::string text = trimmedWhitespaceAndNewlines(line.text);
        if (text.empty())
            continue;
        // Tesseract gives percentages.
        lines.push_back(OCRLine{std::move(text), std::clamp(line.confidence / 100.0, 0.0, 1.0)});
    }
    return lines;
}

std::string VisionTextRecognizer::recognizedText(const Pix& image, const std::vector<std::string>& languages,
                                                 std::stop_token stopToken)
{
    std::vector<OCRLine> lines;
    try {
        // Only TextRecognitionError is caught; CancellationError and any other exception propagate
        // to the caller.
        lines = recognize(image, languages, std::move(stopToken));
    } catch (const TextRecognitionError&) {
        return {};
    }
    std::string text;
    // The separator goes before every line but the first, so there is no trailing newline.
    for (std::size_t line = 0; line < lines.size(); ++line) {
        if (line > 0)
            text += '\n';
        text += lines[line].text;
    }
    return text;
}

} // namespace quillbrae
