#include "Platform/VisionTextRecognizer.h"

#include "Platform/Cancellation.h"
#include "Platform/PixPointer.h"
#include "Platform/Text.h"
#include "Platform/TextRecognitionError.h"

#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/resultiterator.h>

#include <algorithm>
#include <memory>
#include <string_view>
#include <utility>

#include <dlfcn.h>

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
        const std::string primary = lowercased(std::string_view{language}.substr(0, language.find_first_of("-_")));
        const auto model = std::find_if(std::begin(kLanguageModels), std::end(kLanguageModels),
                                        [&](const LanguageModel& entry) { return entry.languageCode == primary; });
        if (model == std::end(kLanguageModels))
            throw TextRecognitionError(TextRecognitionError::Kind::unsupportedLanguages);
        if (names.find(model->modelName) != std::string::npos)
            continue;
        if (!names.empty())
            names += '+';
        names += model->modelName;
    }
    if (names.empty())
        throw TextRecognitionError(TextRecognitionError::Kind::unsupportedLanguages);
    return names;
}

struct ThreadEngine {
    std::unique_ptr<tesseract::TessBaseAPI> api;
    std::string models;
};

// The calling thread's engine, started with the given models (restarted when they differ).
tesseract::TessBaseAPI& engineFor(const std::string& models)
{
    thread_local ThreadEngine engine;
    if (engine.api && engine.models == models)
        return *engine.api;
    engine = {};
    auto api = std::make_unique<tesseract::TessBaseAPI>();
    // Tesseract writes its warnings and errors to this file instead of standard error.
    api->SetVariable("debug_file", "/dev/null");
    if (api->Init(nullptr, models.c_str()) != 0)
        throw TextRecognitionError(TextRecognitionError::Kind::engineUnavailable);
    engine = {std::move(api), models};
    return *engine.api;
}

// Tesseract spreads a recognition over a team of OpenMP threads, as many as there are processors.
// Files are read several at once, one recognition each, so the teams together crowd the
// processors, and their threads spin waiting for each other: on a busy machine a folder of scans
// took five times as long. Each recognition therefore runs on its calling thread alone. The limit
// is a setting of the calling thread in the OpenMP runtime (no parallel region of its becomes
// active); other threads keep theirs. It is set through the runtime tesseract has loaded, GCC's,
// found by name, so that a build by another compiler with a runtime of its own still reaches it;
// a tesseract built without OpenMP has nothing to limit.
void keepRecognitionOnCallingThread()
{
    using SetMaxActiveLevels = void (*)(int);
    static const SetMaxActiveLevels setMaxActiveLevels = []() -> SetMaxActiveLevels {
        void* const runtime = ::dlopen("libgomp.so.1", RTLD_NOW | RTLD_NOLOAD);
        return runtime ? reinterpret_cast<SetMaxActiveLevels>(::dlsym(runtime, "omp_set_max_active_levels")) : nullptr;
    }();
    if (setMaxActiveLevels)
        setMaxActiveLevels(0);
}

bool stopRequested(void* stopToken, int)
{
    return static_cast<const std::stop_token*>(stopToken)->stop_requested();
}

} // namespace

std::vector<OCRLine> VisionTextRecognizer::recognize(const Pix& image, const std::vector<std::string>& languages,
                                                     std::stop_token stopToken)
{
    silenceLeptonica();
    throwIfCancelled(stopToken);
    tesseract::TessBaseAPI& api = engineFor(modelNames(languages));
    keepRecognitionOnCallingThread();

    // The engine keeps its model between calls but never an image or its results.
    struct ClearOnExit {
        tesseract::TessBaseAPI& api;
        ~ClearOnExit() { api.Clear(); }
    } clearOnExit{api};

    // SetImage copies the pixels; it only lacks const in its signature.
    api.SetImage(const_cast<Pix*>(&image));
    tesseract::ETEXT_DESC monitor;
    monitor.cancel = &stopRequested;
    monitor.cancel_this = &stopToken;
    const int status = api.Recognize(&monitor);
    throwIfCancelled(stopToken);
    if (status != 0)
        throw TextRecognitionError(TextRecognitionError::Kind::recognitionFailed);

    std::vector<OCRLine> lines;
    const std::unique_ptr<tesseract::ResultIterator> iterator{api.GetIterator()};
    if (!iterator || iterator->Empty(tesseract::RIL_TEXTLINE))
        return lines;
    do {
        const std::unique_ptr<char[]> text{iterator->GetUTF8Text(tesseract::RIL_TEXTLINE)};
        if (!text)
            continue;
        std::string line = trimmedWhitespaceAndNewlines(text.get());
        if (line.empty())
            continue;
        // Tesseract gives percentages.
        const double percent = iterator->Confidence(tesseract::RIL_TEXTLINE);
        const double confidence = std::clamp(percent / 100.0, 0.0, 1.0);
        lines.push_back(OCRLine{std::move(line), confidence});
    } while (iterator->Next(tesseract::RIL_TEXTLINE));
    return lines;
}

std::string VisionTextRecognizer::recognizedText(const Pix& image, const std::vector<std::string>& languages,
                                                 std::stop_token stopToken)
{
    std::vector<OCRLine> lines;
    try {
        lines = recognize(image, languages, std::move(stopToken));
    } catch (const TextRecognitionError&) {
        return {};
    }
    std::string text;
    for (std::size_t line = 0; line < lines.size(); ++line) {
        if (line > 0)
            text += '\n';
        text += lines[line].text;
    }
    return text;
}

} // namespace quillbrae
