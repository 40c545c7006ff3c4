#pragma once

#include "Charts/VisualizationRenderAppearance.h"
#include "ResearchEntities/DatasetVersionEntity.h"
#include "ResearchEntities/ResearchProject.h"
#include "ResearchEntities/VisualizationSpecEntity.h"
#include "Studio/VisualizationFilterEditorState.h"
#include "Studio/VisualizationStudioState.h"
#include "Tabular/TabularDataset.h"

#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quillbrae {

class StoreContext;
class VisualizationAsyncExportController;

// What the presenter of the studio hands it; never changed by the studio.
struct VisualizationStudioInputs {
    std::shared_ptr<ResearchProject> project; // the saved visualization's project
    std::shared_ptr<DatasetVersionEntity> version; // the version the studio opens on
    // The versions the user may rebind to: the accepted versions of the same dataset from the data
    // workbench, the opened version alone from the project page.
    std::vector<std::shared_ptr<DatasetVersionEntity>> availableVersions;
    std::shared_ptr<VisualizationSpecEntity> existing; // the saved visualization edited; none for a new one
};

// The visualization studio without its widgets: the loaded dataset and the studio state for one
// dataset version, the version chosen for rebinding, the filter editor's input, the notices of the
// editor column and the save rule. The sheet's sections read it and write every change back
// through it; it announces each change with `changed()`. Nothing is stored before
// saveVisualization(). Main thread only; the store context must outlive it.
class VisualizationStudioModel final : public QObject {
    Q_OBJECT

public:
    VisualizationStudioModel(StoreContext& context, VisualizationStudioInputs inputs, QObject* parent = nullptr);

    const VisualizationStudioInputs& inputs() const { return inputs_; }
    // Both are present once the studio has opened; rebinding replaces them together.
    const std::optional<VisualizationStudioState>& state() const { return state_; }
    const std::optional<TabularDataset>& dataset() const { return dataset_; }
    // The content hash the loaded rows were proven against when they loaded; empty before.
    const std::string& datasetContentHash() const { return datasetContentHash_; }
    bool isReady() const { return state_ && dataset_; }
    // The loaded dataset's columns; none before the studio has opened.
    std::vector<TabularColumn> columns() const;
    const VisualizationFilterEditorState& filterEditor() const { return filterEditor_; }
    // The text of the studio's alert; present while the alert is to be shown.
    const std::optional<QString>& message() const { return message_; }

    // Loads the opened version's rows off the main thread, proven against their content hash, then
    // builds the state, from the saved visualization when there is one, and announces `changed()`.
    // A failure is reported in the alert and leaves the studio unopened. Once opened, or while
    // opening, it does nothing.
    void openStudio();
    // The rows are being loaded.
    bool isOpening() const { return opening_; }

    // The version chosen in the dataset-version picker: the available version of that id, else the
    // opened version.
    const QUuid& activeVersionID() const { return activeVersionID_; }
    const DatasetVersionEntity& activeVersion() const;
    // The available versions by version number, lowest first.
    std::vector<std::shared_ptr<DatasetVersionEntity>> datasetVersionOptions() const;
    // Picks a version and, when it is another one, rebinds the state to its rows at once. A version
    // whose rows fail to load is reported in the alert and stays picked, with the state left bound
    // to the previous one, so the studio is stale until a version loads.
    void setActiveVersionID(const QUuid& id);

    // The version of that id among the opened and available versions, else in the store; null when
    // none has it.
    std::shared_ptr<DatasetVersionEntity> versionWithID(const UUID& id) const;

    // How the desktop's accessibility settings ask charts to be drawn: with increased contrast,
    // and without resting meaning on colour alone. The preview and the exports follow it.
    const VisualizationRenderAppearance& appearance() const { return appearance_; }
    void setAppearance(const VisualizationRenderAppearance& appearance);

    // The studio's one export controller, for as long as the studio is open.
    VisualizationAsyncExportController& exportController() const { return *exportController_; }

    // The editor column's notices, absent while their condition does not hold.
    std::optional<QString> newerVersionNotice() const;
    std::optional<QString> datasetNotice() const;
    // The state is not bound to the active version with its content hash.
    bool isStale() const;

    // Changes the state as one write; nothing happens before the studio has opened.
    void editState(const std::function<void(VisualizationStudioState&)>& edit);
    // Changes the filter editor's input, and the state's filters with it, as one write.
    void editFilters(const std::function<void(VisualizationStudioState&, VisualizationFilterEditorState&,
                                              const std::vector<TabularColumn>&)>& edit);

    // "Save Visualization", "Update Visualization" when the edit is bound to the data of the saved
    // visualization it started from, "Save as New Visualization" after rebinding to other data.
    QString saveButtonTitle() const;
    // False while the edit is stale, its aggregation drops mapped fields or a filter value does
    // not parse.
    bool canSave() const;
    // Stores the edit (updating the saved visualization when bound to the same data, else as a new
    // one of the project), saves the store and announces `saved()`. A failure is reported in the
    // alert and leaves every edit in place.
    void saveVisualization();

    void dismissMessage();

signals:
    void changed();
    void messageChanged();
    void saved();

private:
    void finishOpening(TabularDataset dataset);
    void rebindToActiveVersion();
    void report(const std::exception& failure);

    StoreContext& context_;
    VisualizationStudioInputs inputs_;
    std::optional<VisualizationStudioState> state_;
    std::optional<TabularDataset> dataset_;
    bool opening_ = false;
    std::string datasetContentHash_;
    VisualizationRenderAppearance appearance_;
    VisualizationAsyncExportController* exportController_;
    std::optional<QString> message_;
    QUuid activeVersionID_;
    VisualizationFilterEditorState filterEditor_;
};

} // namespace quillbrae
