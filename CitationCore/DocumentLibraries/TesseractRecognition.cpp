#include "DocumentLibraries/DocumentLibraryModule.h"

#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/resultiterator.h>

#include <dlfcn.h>

namespace quillbrae {
namespace {

struct ThreadEngine {
    std::unique_ptr<tesseract::TessBaseAPI> api;
    std::string models;
};

// The calling thread's engine, started with the given models (restarted when they differ); null
// when it will not start.
tesseract::TessBaseAPI* engineFor(const std::string& models)
{
    thread_local ThreadEngine engine;
    if (engine.api && engine.models == models)
        return engine.api.get();
    engine = {};
    auto api = std::make_unique<tesseract::TessBaseAPI>();
    // Tesseract writes its warnings and errors to this file instead of standard error.
    api->SetVariable("debug_file", "/dev/null");
    if (api->Init(nullptr, models.c_str()) != 0)
        return nullptr;
    engine = {std::move(api), models};
    return engine.api.get();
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

RecognizedLines DocumentLibraryModule::recognize(const Pix& image, const std::string& models,
                                                 std::stop_token stopToken) const
{
    using Status = RecognizedLines::Status;
    tesseract::TessBaseAPI* const api = engineFor(models);
    if (!api)
        return {Status::engineUnavailable, {}};
    keepRecognitionOnCallingThread();

    // The engine keeps its model between calls but never an image or its results.
    struct ClearOnExit {
        tesseract::TessBaseAPI& api;
        ~ClearOnExit() { api.Clear(); }
    } clearOnExit{*api};

    // SetImage copies the pixels; it only lacks const in its signature.
    api->SetImage(const_cast<Pix*>(&image));
    tesseract::ETEXT_DESC monitor;
    monitor.cancel = &stopRequested;
    monitor.cancel_this = &stopToken;
    const int status = api->Recognize(&monitor);
    if (stopToken.stop_requested())
        return {Status::cancelled, {}};
    if (status != 0)
        return {Status::recognitionFailed, {}};

    RecognizedLines recognized;
    const std::unique_ptr<tesseract::ResultIterator> iterator{api->GetIterator()};
    if (!iterator || iterator->Empty(tesseract::RIL_TEXTLINE))
        return recognized;
    do {
        const std::unique_ptr<char[]> text{iterator->GetUTF8Text(tesseract::RIL_TEXTLINE)};
        if (text)
            recognized.lines.push_back(OCRLine{text.get(), iterator->Confidence(tesseract::RIL_TEXTLINE)});
    } while (iterator->Next(tesseract::RIL_TEXTLINE));
    return recognized;
}

} // namespace quillbrae
