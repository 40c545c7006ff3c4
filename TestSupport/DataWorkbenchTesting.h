#pragma once
// Test-only: a project's data workbench on a temporary store, with every service it uses under the
// test's control.

#include "DataWorkbench/ResearchDataWorkbenchModel.h"
#include "DataWorkbench/TabularImportPhase.h"
#include "DataWorkbench/TabularImportServiceError.h"
#include "Foundation/AppSettings.h"
#include "ResearchEntities/AcceptedDatasetVersionWriter.h"
#include "ResearchEntities/DatasetEntity.h"
#include "ScriptedAnalysisService.h"
#include "ScriptedComparisonService.h"
#include "TaskWaiting.h"
#include "TemporaryAppStore.h"
#include "TemporaryDirectory.h"

#include "Platform/Cancellation.h"
#include "Tabular/TabularDataset.h"

#include <QSettings>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string_view>
#include <vector>

namespace quillbrae::testing {

// Holds the import worker at the start of one phase until the test lets it go; its checkpoint()
// stands in for the worker's own.
class PhaseGate {
public:
    // What the run does once it is let go, if it was stopped meanwhile.
    enum class AfterStop {
        stops, // ends with CancellationError at once, as the workbench's own worker does
        goesOn, // finishes its work regardless, as a worker past its last check would
        fails, // fails with an error of its own
    };

    PhaseGate(TabularImportPhase phase, AfterStop afterStop) : phase_(phase), afterStop_(afterStop) { }

    void checkpoint(TabularImportPhase phase, const std::stop_token& stopToken)
    {
        if (phase == phase_) {
            std::unique_lock lock(mutex_);
            arrived_ = true;
            changed_.notify_all();
            if (afterStop_ == AfterStop::stops)
                changed_.wait(lock, stopToken, [this] { return released_; });
            else
                changed_.wait(lock, [this] { return released_; });
            if (afterStop_ == AfterStop::fails)
                throw TabularImportServiceError(TabularImportServiceError::Kind::unsupportedFormat);
        }
        if (afterStop_ == AfterStop::stops)
            throwIfCancelled(stopToken);
    }

    // Blocks until the run has reached the phase.
    void waitForArrival()
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return arrived_; });
    }

    void release()
    {
        const std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }

private:
    TabularImportPhase phase_;
    AfterStop afterStop_;
    std::mutex mutex_;
    std::condition_variable_any changed_;
    bool arrived_ = false;
    bool released_ = false;
};

// An open panel that answers at once with the given choice.
inline QCoro::Task<std::optional<QUrl>> chosenAtOnce(std::optional<QUrl> file)
{
    co_return file;
}

// A project in a temporary app store, files to import ("trial.csv" of two rows, and "notes.txt",
// which is no table), and the services of a workbench: an open panel that answers with `choice`,
// the live worker, held at the `gate` when there is one, and scripted profiles and comparisons.
class DataWorkbenchTestBench {
public:
    DataWorkbenchTestBench()
    {
        project = std::make_shared<ResearchProject>("Sleep study");
        context().insert(project);
        context().save();
        writeFile(files / "trial.csv", "site,age\nGhent,31\nLyon,40\n");
        writeFile(files / "notes.txt", "site,age\n");
    }

    StoreContext& context() { return app.context(); }

    ResearchDataWorkbenchModel::Services services()
    {
        TabularImportWorker worker = TabularImportWorker::live();
        worker.checkpoint = [this](TabularImportPhase phase, const std::stop_token& stopToken) {
            if (gate)
                gate->checkpoint(phase, stopToken);
            else
                throwIfCancelled(stopToken);
        };
        return {
            .choose =
                [this] {
                    ++panels;
                    return chosenAtOnce(choice);
                },
            .importWorker = std::move(worker),
            .profile = service.executor(),
            .compare = comparisons.executor(),
            .extractStudyText = {},
            // No key store and no sweep: the panel sees no provider key.
            .synthesis = {.hasStoredKey = [](const QString&) { return false; },
                          .readKey = [](const QString&) { return QString(); },
                          .sweep = [](StoreContext&) {}},
        };
    }

    // The next panel answers with this file of `files`.
    void choose(std::string_view name)
    {
        choice = QUrl::fromLocalFile(QString::fromStdString((files / name).string()));
    }

    // An accepted, saved version of a dataset "Sleep" of the project, with these records.
    std::shared_ptr<DatasetVersionEntity> acceptedVersion(const QByteArray& records)
    {
        const auto dataset = std::make_shared<DatasetEntity>(project, "Sleep", DatasetOrigin::imported);
        auto version = std::make_shared<DatasetVersionEntity>(dataset, 1, "scope");
        version->setIsAccepted(true);
        version->setFormat(DatasetVersionFormat::csv);
        version->setRecordsData(records);
        context().insert(version);
        context().save();
        return version;
    }

    // The table accepted, as the import accepts it, as a version of the project's dataset of that
    // name, created the given number of minutes after the project's start: later ones list first.
    std::shared_ptr<DatasetVersionEntity> acceptedTable(const QString& name, const TabularDataset& table, int minute)
    {
        auto version = AcceptedDatasetVersionWriter::persistAcceptedVersion(
            table,
            {.name = name, .sourceName = name + ".csv", .format = DatasetVersionFormat::csv, .origin = "imported"},
            project, /*save=*/false, context());
        version->setCreatedAt(start.addSecs(60 * minute));
        context().save();
        return version;
    }

    // What the store holds, seen through a context of its own.
    std::vector<std::shared_ptr<DatasetVersionEntity>> storedVersions()
    {
        reader_ = app.freshContext();
        return reader_->fetchAll<DatasetVersionEntity>();
    }
    std::vector<std::shared_ptr<AnalysisRunEntity>> storedRuns()
    {
        reader_ = app.freshContext();
        return reader_->fetchAll<AnalysisRunEntity>();
    }
    std::vector<std::shared_ptr<VisualizationSpecEntity>> storedVisualizations()
    {
        reader_ = app.freshContext();
        return reader_->fetchAll<VisualizationSpecEntity>();
    }

    TemporaryAppStore app;
    QSettings defaults{QString::fromStdString((app.folder() / "settings.ini").string()), QSettings::IniFormat};
    AppSettings settings{defaults};
    TemporaryDirectory files;
    std::optional<QUrl> choice;
    int panels = 0; // how often the panel was asked
    std::shared_ptr<PhaseGate> gate;
    ScriptedAnalysisService service{"dataset.json"};
    ScriptedComparisonService comparisons;
    QDateTime start = QDateTime::currentDateTimeUtc().addDays(-1);
    std::shared_ptr<ResearchProject> project;

private:
    std::unique_ptr<StoreContext> reader_;
};

} // namespace quillbrae::testing
