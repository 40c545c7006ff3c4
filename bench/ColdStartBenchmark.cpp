// A cold start of the app up to its first window shown, timed as a whole process from exec, in
// alternation with a Qt Widgets hello-world built the same way (target: at most 1.5 times as long).
// Both run offscreen with a profile of their own (home, configuration and data folders in a
// temporary folder): an empty one, made anew for each start as for a first start, and one whose
// store holds a scanned batch of 10,000 documents; the app shows the workbench shell, its default,
// or the classic window.
#include "App/SharedSchema.h"
#include "CommandTiming.h"
#include "ScannedBatch.h"
#include "Store/ObjectStore.h"
#include "Store/StoreContext.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace {

using namespace quillbrae;
namespace bench = quillbrae::bench;

constexpr int kPairs = 9;
constexpr char kShownLine[] = "first window shown";

enum class Profile { empty, tenThousandDocuments };
enum class Window { workbenchShell, classic };

// A user's folders in a temporary folder, with the app's store in the data folder where the app
// looks for it.
class ProfileFolder {
public:
    explicit ProfileFolder(Profile profile)
    {
        for (const char* folder : {"config", "data", "cache", "runtime"})
            QDir(folder_.path()).mkpath(folder);
        QFile::setPermissions(folder_.filePath("runtime"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        if (profile == Profile::tenThousandDocuments) {
            QDir(folder_.filePath("data")).mkpath("Quillbrae");
            ObjectStore store(folder_.filePath("data/Quillbrae/Quillbrae.sqlite"), sharedSchema());
            StoreContext context(store);
            bench::insertScannedBatch(context);
            context.save();
        }
    }

    // This process's environment with the profile's folders, offscreen, and the switch that makes
    // a program say when its first window is shown.
    std::vector<std::string> environment(Window window) const
    {
        std::vector<std::string> result;
        for (char** entry = environ; *entry; ++entry) {
            const std::string text(*entry);
            const std::string name = text.substr(0, text.find('='));
            if (name != "HOME" && !name.starts_with("XDG_") && !name.starts_with("QT_")
                && !name.starts_with("QUILLBRAE_") && name != "DISPLAY" && name != "WAYLAND_DISPLAY")
                result.push_back(text);
        }
        const std::string root = folder_.path().toStdString();
        result.push_back("HOME=" + root);
        result.push_back("XDG_CONFIG_HOME=" + root + "/config");
        result.push_back("XDG_DATA_HOME=" + root + "/data");
        result.push_back("XDG_CACHE_HOME=" + root + "/cache");
        result.push_back("XDG_RUNTIME_DIR=" + root + "/runtime");
        result.push_back("QT_QPA_PLATFORM=offscreen");
        result.push_back("QUILLBRAE_REPORT_FIRST_WINDOW=1");
        if (window == Window::classic)
            result.push_back("QUILLBRAE_TALVIK_WORKBENCH=0");
        return result;
    }

private:
    QTemporaryDir folder_;
};

bench::RunTime timeStart(const char* program, Profile profile, Window window, std::unique_ptr<ProfileFolder>& reused)
{
    // An empty profile is a first start each time; the app fills it as it starts.
    std::unique_ptr<ProfileFolder> fresh;
    if (profile == Profile::empty)
        fresh = std::make_unique<ProfileFolder>(profile);
    else if (!reused)
        reused = std::make_unique<ProfileFolder>(profile);
    const ProfileFolder& folder = fresh ? *fresh : *reused;
    return bench::timeProgramUntilLine({program}, folder.environment(window), kShownLine);
}

void BM_ColdStartToFirstWindowVersusQtHelloWorld(benchmark::State& state)
{
    const auto profile = Profile(state.range(0));
    const auto window = Window(state.range(1));
    std::unique_ptr<ProfileFolder> appProfile;
    std::unique_ptr<ProfileFolder> helloProfile;
    bench::compareInAlternation(
        state, [&] { return timeStart(QUILLBRAE_APP_EXECUTABLE, profile, window, appProfile); },
        "a Qt Widgets hello-world",
        [&] { return timeStart(QUILLBRAE_HELLO_WORLD_EXECUTABLE, profile, window, helloProfile); });
    state.counters["documents"] = profile == Profile::tenThousandDocuments ? bench::kScannedBatchDocumentCount : 0;
}
BENCHMARK(BM_ColdStartToFirstWindowVersusQtHelloWorld)
    ->ArgNames({"documents_profile", "classic_window"})
    ->Args({int(Profile::empty), int(Window::workbenchShell)})
    ->Args({int(Profile::tenThousandDocuments), int(Window::workbenchShell)})
    ->Args({int(Profile::empty), int(Window::classic)})
    ->Args({int(Profile::tenThousandDocuments), int(Window::classic)})
    ->Iterations(kPairs)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
