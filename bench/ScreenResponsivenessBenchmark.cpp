// The app as a researcher with one batch of 10,000 papers in one folder meets it: the classic main
// window started as main() starts it, over a store and a folder made for the run. For each main
// action of a screen, the longest time the GUI thread was blocked (EventLoopBlocks.h), from the
// click or keystroke until the screen shows its outcome; reported as the benchmark's time. Goals:
// every one under 50 ms, filtering by keystroke and sorting within one frame, 16 ms.

#include "App/QuillbraeApp.h"
#include "App/SharedSchema.h"
#include "EventLoopBlocks.h"
#include "Foundation/AppSettings.h"
#include "Foundation/BatchEntity.h"
#include "Foundation/BookmarkRecord.h"
#include "Foundation/DocumentEntity.h"
#include "Foundation/SourceBookmarkArchive.h"
#include "Library/CitationLibraryView.h"
#include "Library/InventoryTable.h"
#include "Library/InventoryTableModel.h"
#include "Library/InventoryView.h"
#include "Library/InventoryViewModel.h"
#include "LibraryFiles/ConsolidateSheet.h"
#include "LibraryFiles/RenameSheet.h"
#include "MainWindow/MainWindow.h"
#include "MainWindow/RootView.h"
#include "Research/LocalAnalysisServiceCalls.h"
#include "Resolution/ResolutionScanPasses.h"
#include "Settings/SettingsView.h"
#include "Store/ObjectStore.h"
#include "Store/StoreContext.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace {

using namespace quillbrae;

// Times how long the GUI thread stays blocked while the classic main window answers each screen's
// main action, over a batch of 10,000 small files and their documents built in a temporary home.
// makeBatch writes the files and the store; madeHome points the environment at that home and calls
// it; App builds the app over it and waits for the sidebar. App is created once, on the first
// benchmark, and shared by all of them, so each benchmark undoes its own changes untimed. Every
// timed step is one bench::runInEventLoop call; report turns its longest block into the iteration
// time and a running maximum.
constexpr int kDocumentCount = 10'000;

const QStringList kWords = {"learning", "graph",   "protein",  "folding", "quantum",  "climate", "ocean",
                            "survey",   "robust",  "bayesian", "causal",  "language", "vision",  "inference",
                            "network",  "measure", "theory",   "model",   "analysis", "sparse"};
const QStringList kAuthors = {"Lovelace, Ada", "Turing, Alan",  "Hopper, Grace",      "Noether, Emmy",
                              "Curie, Marie",  "Shannon, Ada",  "Franklin, Rosalind", "Gödel, Kurt",
                              "Ångström, Lin", "abel, niels h."};

// 10,000 small files side by side, and a store whose one batch holds a document for each, as a
// scan and some review leave them: most identified, half accepted, a fifth waiting for review.
void makeBatch(const QString& papers)
{
    QDir().mkpath(papers);
    // The store is opened after madeHome has set XDG_DATA_HOME and XDG_CONFIG_HOME, and it is
    // saved before App builds the app, so the app finds this batch.
    ObjectStore store(ObjectStore::defaultLocation(), sharedSchema());
    StoreContext context(store);
    auto batch = std::make_shared<BatchEntity>(
        "Ten thousand papers", SourceBookmarkArchive::encode({BookmarkRecord::make(papers)}), QByteArray());
    context.insert(batch);
    // A fixed seed gives the same titles, authors, years and review states on every run, so runs
    // can be compared.
    QRandomGenerator random(20'240'314);
    for (int i = 0; i < kDocumentCount; ++i) {
        // The name is one of the 20 words, cycled by index, plus the index, so it is unique: i =
        // 25 gives "climate 25.pdf".
        const QString name = QStringLiteral("%1 %2.pdf").arg(kWords[i % 20]).arg(i);
        const QByteArray content = "%PDF-1.4 " + QByteArray::number(i);
        // O_EXCL makes the open fail if the file already exists, and any failed open or short
        // write throws rather than leaving a store that does not match the folder.
        const int file =
            ::open(QFile::encodeName(papers + '/' + name).constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
        if (file < 0 || ::write(file, content.constData(), std::size_t(content.size())) != content.size())
            throw std::runtime_error("a paper could not be written");
        ::close(file);
        // The recorded size and SHA-256 hex are those of the bytes just written, e.g. "%PDF-1.4 7"
        // is 10 bytes, so the store agrees with the file on disk.
        auto document = std::make_shared<DocumentEntity>(
            name, "com.adobe.pdf", "pdf", content.size(),
            QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex()), 0);
        // kind is 0 to 9, about ten percent each. 0 fails extraction and gets no metadata; 1–2
        // also need review; 4 gets a crossref enrichment source; 5–9 are reviewed by the user; 9
        // also records a copied consolidation. For example, kind 3 is extracted and titled,
        // neither waiting nor accepted.
        const int kind = int(random.bounded(10));
        if (kind >= 1) {
            QStringList title;
            // Titles are 3 to 8 words drawn at random, so the sort keys and filters see titles of
            // varied length.
            for (int w = 0, n = 3 + int(random.bounded(6)); w < n; ++w)
                title << kWords[int(random.bounded(20))];
            // Only the first letter of the first word is capitalised: "graph model" becomes "Graph
            // model".
            title[0][0] = title[0][0].toUpper();
            document->setExtractedTitle(title.join(u' '));
            document->setExtractedAuthor(kAuthors[int(random.bounded(10))]);
            // bounded(35) gives 0–34, so the years run from 1990 to 2024. A DOI is added with
            // probability one half.
            document->setExtractedYear(QString::number(1990 + random.bounded(35)));
            if (random.bounded(2) == 0)
                document->setExtractedDOI(QStringLiteral("10.%1/j.%2").arg(1000 + random.bounded(9000)).arg(i));
        }
        document->setNeedsReview(kind >= 1 && kind < 3);
        document->setReviewedByUser(kind >= 5);
        if (kind == 4)
            document->setEnrichmentSource(QStringLiteral("crossref"));
        if (kind == 9)
            document->setConsolidationOutcome(QStringLiteral("copied"));
        document->setExtractionState(kind == 0 ? DocumentExtractionState::failed : DocumentExtractionState::extracted);
        document->setBatch(batch);
        context.insert(document);
    }
    context.save();
}

// A home of its own for the app: its data, its settings and the papers' folder, the classic main
// window and no drop shelf.
bool madeHome(const QTemporaryDir& home)
{
    // All four variables are set before makeBatch and before App builds the app, so both the store
    // and the app see the temporary home and the classic window without the drop shelf.
    qputenv("XDG_DATA_HOME", home.filePath("data").toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath("config").toUtf8());
    qputenv("QUILLBRAE_TALVIK_WORKBENCH", "0");
    qputenv("QUILLBRAE_TALVIK_DROP_SHELF", "0");
    makeBatch(home.filePath("papers"));
    // It returns a bool only so it can run as the initializer of App::madeHome_, between the
    // creation of the folder and the settings file.
    return true;
}

// The app started over the batch, its classic main window on screen.
class App {
public:
    // Members are built in declaration order: the temporary folder, then the batch (through
    // madeHome_), then the settings file, the two services and the app. Moving app_ above
    // madeHome_ would start the app before its batch exists.
    App()
    {
        app_.settings().setHasCompletedWelcome(true);
        if (!app_.start())
            throw std::runtime_error("the app did not start");
        // Only the first main window is used, and it is resized to 1440×900.
        window_ = app_.mainWindows().first();
        window_->resize(1440, 900);
        root_ = window_->findChild<RootView*>();
        // The empty action only runs the event loop, which continues until the window is visible
        // and the batch's sidebar row has appeared.
        bench::runInEventLoop([] {}, [this] { return window_->isVisible() && row(batchName()) != nullptr; });
    }

    static QString batchName() { return QStringLiteral("Ten thousand papers"); }

    QTreeWidgetItem* row(const QString& text) const
    {
        // Matching is exact and recursive, so rows nested under sidebar groups are found too. When
        // no row matches, the result is null.
        const auto found = sidebar()->findItems(text, Qt::MatchExactly | Qt::MatchRecursive, 0);
        return found.isEmpty() ? nullptr : found.first();
    }
    QTreeWidget* sidebar() const { return root_->findChild<QTreeWidget*>(QStringLiteral("sidebar")); }
    QWidget* detail() const { return root_->detail(); }
    InventoryView* inventory() const { return qobject_cast<InventoryView*>(detail()); }
    CitationLibraryView* library() const { return qobject_cast<CitationLibraryView*>(detail()); }

    // Selects a sidebar row and waits, untimed, for its screen.
    void show(const QString& rowText)
    {
        // If the row is already current, setCurrentItem would change nothing, and waiting would
        // rely only on detail() already being set.
        if (row(rowText) && sidebar()->currentItem() == row(rowText))
            return;
        bench::runInEventLoop([&] { sidebar()->setCurrentItem(row(rowText)); }, [this] { return detail() != nullptr; });
    }
    // The batch's screen once its documents are read and their sort keys made.
    InventoryView& showTheBatch()
    {
        show(batchName());
        // The batch row can be current while its documents are still loading or while the list is
        // making sort keys off the GUI thread. Waiting for both keeps that work out of the next
        // timed step.
        bench::runInEventLoop([] {},
                              [this] {
                                  const InventoryViewModel& model = inventory()->model();
                                  return !model.isLoading() && !model.list().isMakingSortKeys();
                              });
        return *inventory();
    }

    QTemporaryDir home_;
    // Runs before defaults_ and app_ are built because it is declared above them.
    bool madeHome_ = madeHome(home_);
    QSettings defaults_{home_.filePath("settings.ini"), QSettings::IniFormat};
    LocalAnalysisServiceCalls localAnalysis_;
    ResolutionScanPasses scanPasses_;
    QuillbraeApp app_{defaults_, localAnalysis_, scanPasses_};
    MainWindow* window_ = nullptr;
    RootView* root_ = nullptr;
};

// Made on first use; gone before the application object, whose windows it holds.
std::unique_ptr<App>& appHolder()
{
    // The instance lives in a function-local static so main can reset it explicitly before the
    // QApplication in main is destroyed.
    static std::unique_ptr<App> instance;
    return instance;
}

App& app()
{
    // Created lazily, so the 10,000 files and the store are built only once the first benchmark
    // runs, and they are reused afterwards.
    if (!appHolder())
        appHolder() = std::make_unique<App>();
    return *appHolder();
}

void report(benchmark::State& state, const bench::EventLoopRun& run, double& longest)
{
    // The iteration time is the longest block in seconds: a longest block of 23 ms gives 0.023.
    state.SetIterationTime(run.longestBlockMilliseconds / 1000);
    // longest is a running maximum across the benchmark's iterations, so the counter reports the
    // worst block seen so far, not the last one.
    longest = std::max(longest, run.longestBlockMilliseconds);
    state.counters["documents"] = kDocumentCount;
    state.counters["longest_block_ms"] = longest;
}

void typeKey(QWidget* field, Qt::Key key, const QString& text)
{
    // The press and release are delivered synchronously with sendEvent, as a real keystroke would
    // be, without going through the event queue.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(field, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(field, &release);
}

template <typename Widget>
Widget* child(QWidget* parent, const char* name)
{
    // A missing widget throws with its object name, e.g. "no search", instead of returning null
    // into the timed code.
    auto* found = parent->findChild<Widget*>(QString::fromLatin1(name));
    if (!found)
        throw std::runtime_error(std::string("no ") + name);
    return found;
}

void BM_OpenTheBatch(benchmark::State& state)
{
    App& screens = app();
    double longest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Switching to Settings first, untimed, means each timed selection of the batch builds its
        // screen anew instead of finding it already shown.
        screens.show(QStringLiteral("Settings"));
        state.ResumeTiming();
        const auto run = bench::runInEventLoop(
            [&] { screens.sidebar()->setCurrentItem(screens.row(App::batchName())); },
            [&] {
                // Done only when every one of the 10,000 documents is visible, not merely when the
                // view exists.
                return screens.inventory()
                    && screens.inventory()->model().list().visibleDocuments().size() == kDocumentCount;
            });
        report(state, run, longest);
    }
}
BENCHMARK(BM_OpenTheBatch)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_SortTheBatchByAColumn(benchmark::State& state)
{
    InventoryView& inventory = app().showTheBatch();
    // The table is looked up once, outside the loop, since the same view stays on screen for the
    // whole benchmark.
    auto* table = child<InventoryTable>(&inventory, "inventoryTable");
    double longest = 0;
    int section = int(InventoryColumn::author);
    for (auto _ : state) {
        const auto run = bench::runInEventLoop(
            [&] { table->horizontalHeader()->setSortIndicator(section, Qt::AscendingOrder); }, [] { return true; });
        report(state, run, longest);
        // Alternating between author and proposed name means each iteration asks for an order
        // different from the one currently shown.
        section =
            section == int(InventoryColumn::author) ? int(InventoryColumn::proposedName) : int(InventoryColumn::author);
    }
}
BENCHMARK(BM_SortTheBatchByAColumn)->Iterations(6)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_FilterTheBatchByKeystroke(benchmark::State& state)
{
    InventoryView& inventory = app().showTheBatch();
    auto* search = child<QLineEdit>(&inventory, "search");
    double longest = 0;
    for (auto _ : state) {
        // Each iteration gives two timed runs, "c" and then the backspace that removes it, so the
        // field ends as it began. The longest of the two counts.
        auto run = bench::runInEventLoop([&] { typeKey(search, Qt::Key_C, QStringLiteral("c")); }, [] { return true; });
        report(state, run, longest);
        run = bench::runInEventLoop([&] { typeKey(search, Qt::Key_Backspace, {}); }, [] { return true; });
        report(state, run, longest);
    }
}
BENCHMARK(BM_FilterTheBatchByKeystroke)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_SelectAllOfTheBatch(benchmark::State& state)
{
    InventoryView& inventory = app().showTheBatch();
    double longest = 0;
    for (auto _ : state) {
        const auto run =
            bench::runInEventLoop([&] { child<QPushButton>(&inventory, "selectAll")->click(); },
                                  [&] { return inventory.model().list().selection().size() == kDocumentCount; });
        report(state, run, longest);
        state.PauseTiming();
        // Clearing the selection untimed lets the next click select everything again from an empty
        // selection.
        inventory.model().list().clearSelection();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SelectAllOfTheBatch)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// Accepts the 2,000 documents waiting for review; they are put back to waiting, untimed, after.
void BM_AcceptWhatWaitsForReview(benchmark::State& state)
{
    InventoryView& inventory = app().showTheBatch();
    InventoryViewModel& model = inventory.model();
    double longest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The waiting set is rebuilt each iteration from the visible documents; it is also the
        // list restored after the accept.
        QSet<QUuid> waiting;
        for (const auto& document : model.list().visibleDocuments())
            if (document->needsReview())
                waiting.insert(document->id());
        model.list().setSelection(waiting);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        const auto run = bench::runInEventLoop([&] { child<QPushButton>(&inventory, "accept")->click(); },
                                               [&] { return model.list().needsReviewCount() == 0; });
        report(state, run, longest);
        state.PauseTiming();
        // Restoring both flags undoes the accept. The save and the wait for the count to equal
        // waiting.size() ensure the list has caught up before the next iteration.
        for (const auto& document : model.list().visibleDocuments()) {
            if (waiting.contains(document->id())) {
                document->setNeedsReview(true);
                document->setReviewedByUser(false);
            }
        }
        model.context().save();
        bench::runInEventLoop([] {}, [&] { return model.list().needsReviewCount() == int(waiting.size()); });
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AcceptWhatWaitsForReview)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

RenameSheet* openedRenameSheet(InventoryView& inventory, bench::EventLoopRun& run)
{
    RenameSheet* sheet = nullptr;
    run =
        bench::runInEventLoop([&] { child<QAbstractButton>(&inventory, "renameInPlace")->click(); },
                              [&] {
                                  sheet = inventory.findChild<RenameSheet*>();
                                  // The sheet counts as open only once it is visible and its
                                  // progress bar is hidden, i.e. after any work it does on
                                  // opening.
                                  return sheet && sheet->isVisible() && !sheet->findChild<QProgressBar*>()->isVisible();
                              });
    return sheet;
}

void BM_OpenTheRenameSheet(benchmark::State& state)
{
    InventoryView& inventory = app().showTheBatch();
    double longest = 0;
    for (auto _ : state) {
        bench::EventLoopRun run;
        RenameSheet* sheet = openedRenameSheet(inventory, run);
        report(state, run, longest);
        state.PauseTiming();
        sheet->reject();
        // Waiting until no RenameSheet is left under the view ensures the next findChild finds the
        // new sheet, not the closing one.
        bench::runInEventLoop([] {}, [&] { return inventory.findChild<RenameSheet*>() == nullptr; });
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenTheRenameSheet)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// Renames the batch's 5,000 accepted files in their one folder, then undoes it.
void BM_RenameAndUndo(benchmark::State& state)
{
    InventoryView& inventory = app().showTheBatch();
    double longest = 0;
    for (auto _ : state) {
        // Each iteration times two runs, the rename and then its undo, each through a sheet opened
        // untimed.
        for (const char* button : {"rename", "undo"}) {
            state.PauseTiming();
            bench::EventLoopRun opening;
            // QPointer turns null if the sheet is deleted while the run is in progress, which the
            // done-check and the reject below rely on.
            const QPointer<RenameSheet> sheet = openedRenameSheet(inventory, opening);
            auto* progress = child<QProgressBar>(sheet, "runProgress");
            state.ResumeTiming();
            const auto run = bench::runInEventLoop([&] { child<QPushButton>(sheet, button)->click(); },
                                                   [&] { return !sheet || !progress->isVisible(); });
            report(state, run, longest);
            // Besides the longest block, each phase records its whole duration, under rename_ms
            // and undo_ms.
            state.counters[std::string(button) + "_ms"] = run.totalMilliseconds;
            state.PauseTiming();
            if (sheet)
                sheet->reject();
            bench::runInEventLoop([] {}, [&] { return inventory.findChild<RenameSheet*>() == nullptr; });
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_RenameAndUndo)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The consolidation sheet over the batch, until it shows what a consolidation would copy.
void BM_OpenTheConsolidateSheet(benchmark::State& state)
{
    App& screens = app();
    InventoryView& inventory = screens.showTheBatch();
    double longest = 0;
    for (auto _ : state) {
        QPointer<ConsolidateSheet> sheet;
        const auto run = bench::runInEventLoop(
            [&] {
                // The sheet is presented directly with the app's settings and defaults_, not
                // through a button, and is parented to the inventory view.
                sheet = ConsolidateSheet::present(inventory.model().batch(), screens.app_.settings(), screens.defaults_,
                                                  &inventory);
            },
            [&] { return sheet && sheet->isVisible() && sheet->summary().has_value(); });
        report(state, run, longest);
        state.PauseTiming();
        sheet->reject();
        // The QPointer turns null once the rejected sheet has been deleted, so no sheet is left
        // over for the next iteration.
        bench::runInEventLoop([] {}, [&] { return sheet.isNull(); });
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenTheConsolidateSheet)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

const QString kModes[] = {QStringLiteral("Review Queue"), QStringLiteral("Citations"),
                          QStringLiteral("Consolidated Library"), QStringLiteral("Exports")};

void BM_OpenALibraryMode(benchmark::State& state)
{
    App& screens = app();
    // DenseRange(0, 3) runs this once for each of the four modes; the range value indexes kModes.
    const QString& mode = kModes[state.range(0)];
    state.SetLabel(mode.toStdString());
    double longest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Returning to the batch, untimed, makes each timed step a full switch from the batch into
        // the mode.
        screens.showTheBatch();
        state.ResumeTiming();
        // Until the rows are shown in their order: the sort keys of a mode's first opening are
        // made on a pool thread, and taking them in is part of the opening.
        const auto run = bench::runInEventLoop(
            [&] { screens.sidebar()->setCurrentItem(screens.row(mode)); },
            [&] { return screens.library() != nullptr && !screens.library()->model().isPreparingRows(); });
        report(state, run, longest);
    }
}
BENCHMARK(BM_OpenALibraryMode)->DenseRange(0, 3)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// One keystroke per iteration: "c" into the empty field, then the backspace that empties it again.
void BM_SearchALibraryModeByKeystroke(benchmark::State& state)
{
    App& screens = app();
    const QString& mode = kModes[state.range(0)];
    state.SetLabel(mode.toStdString());
    // The mode is shown once, before the loop; every iteration then types into that same screen's
    // search field.
    screens.show(mode);
    // The mode's opening, untimed, ends once its rows are shown.
    bench::runInEventLoop([] {}, [&] { return !screens.library()->model().isPreparingRows(); });
    auto* search = child<QLineEdit>(screens.library(), "search");
    double longest = 0;
    for (auto _ : state) {
        const auto run = bench::runInEventLoop(
            [&] {
                // The next key is chosen from the field's text, so runs alternate between "c" and
                // backspace. With ten iterations the field ends empty.
                if (search->text().isEmpty())
                    typeKey(search, Qt::Key_C, QStringLiteral("c"));
                else
                    typeKey(search, Qt::Key_Backspace, {});
            },
            [] { return true; });
        report(state, run, longest);
    }
}
BENCHMARK(BM_SearchALibraryModeByKeystroke)
    ->DenseRange(0, 3)
    ->Iterations(10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_SortALibraryMode(benchmark::State& state)
{
    App& screens = app();
    screens.show(QStringLiteral("Citations"));
    auto* table = child<QTableView>(screens.library(), "citationTable");
    double longest = 0;
    int section = int(LibraryColumn::author);
    for (auto _ : state) {
        // The signal is emitted as a header click would emit it, and the section alternates
        // between author and year so that each click sorts by a new column.
        const auto run = bench::runInEventLoop([&] { emit table->horizontalHeader()->sectionClicked(section); },
                                               [] { return true; });
        report(state, run, longest);
        section = section == int(LibraryColumn::author) ? int(LibraryColumn::year) : int(LibraryColumn::author);
    }
}
BENCHMARK(BM_SortALibraryMode)->Iterations(6)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_OpenSettings(benchmark::State& state)
{
    App& screens = app();
    double longest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        screens.showTheBatch();
        state.ResumeTiming();
        // Done once the detail pane is a SettingsView; the batch is shown again, untimed, before
        // each iteration.
        const auto run =
            bench::runInEventLoop([&] { screens.sidebar()->setCurrentItem(screens.row(QStringLiteral("Settings"))); },
                                  [&] { return qobject_cast<SettingsView*>(screens.detail()) != nullptr; });
        report(state, run, longest);
    }
}
BENCHMARK(BM_OpenSettings)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Defaults to the offscreen platform so the benchmark runs without a display, unless
    // QT_QPA_PLATFORM is set.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The app writes nothing to the console; neither do its libraries here.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    // The QApplication is built before benchmark::Initialize so that every benchmark runs inside
    // it.
    QApplication application(argc, argv);
    QApplication::setApplicationName("Quillbrae");
    QApplication::setOrganizationName("Quillbrae");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The app and its windows are destroyed here, while the QApplication still exists.
    appHolder().reset();
    return 0;
}
