#pragma once

#include <QWidget>

namespace quillbrae {

class StudioComboBox;
class StudioNotice;
class VisualizationStudioModel;

// The top of the studio's editor column: its title and instruction, the "Dataset version" picker
// that rebinds the studio to the version picked, and the notices of a newer version, of a dataset
// that no preset fits or that has no rows, and of a stale binding.
class VisualizationDatasetVersionSection final : public QWidget {
    Q_OBJECT

public:
    explicit VisualizationDatasetVersionSection(VisualizationStudioModel& model, QWidget* parent = nullptr);

    StudioComboBox* versionPicker() const { return versionPicker_; }
    StudioNotice* newerVersionNotice() const { return newerVersionNotice_; }
    StudioNotice* datasetNotice() const { return datasetNotice_; }
    StudioNotice* staleNotice() const { return staleNotice_; }

private:
    void refresh();
    void pickVersion(int index);

    VisualizationStudioModel& model_;
    StudioComboBox* versionPicker_;
    StudioNotice* newerVersionNotice_;
    StudioNotice* datasetNotice_;
    StudioNotice* staleNotice_;
};

} // namespace quillbrae
