#pragma once

#include "Resolution/ResolveSheetModel.h"

#include <QDialog>

#include <functional>

namespace quillbrae {

// The window-modal sheet that asks before a batch's remaining documents are resolved. It lists
// every stage of the pipeline with whether it will run and why not, says what a model stage sends
// off the computer (or that no model stage is available), and offers Cancel (Escape) and Resolve
// (Return), which is enabled only while a model stage is ready. It runs nothing itself: Resolve
// closes the sheet and then calls the presenter's action.
class ResolveSheet : public QDialog {
    Q_OBJECT

public:
    ResolveSheet(std::vector<ResolutionPipeline::StageReadiness> stages, std::int64_t reviewCount,
                 std::function<void()> onResolve, QWidget* parent = nullptr);

private:
    QWidget* makeTitle();
    QWidget* makeStageList();
    QWidget* makeStageRow(const ResolutionPipeline::StageReadiness& stage);
    QWidget* makeNotice();
    void resolve();

    ResolveSheetModel model_;
    std::function<void()> onResolve_;
};

} // namespace quillbrae
