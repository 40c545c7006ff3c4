#pragma once

#include "Resolution/ResolutionPipeline.h"

#include <QCoreApplication>
#include <QString>

#include <cstdint>
#include <vector>

namespace quillbrae {

// What the resolve sheet shows before a batch's remaining documents are resolved: how many, each
// stage of the pipeline with whether it will run and why not, and whether a model stage is ready,
// which alone allows the run. Holds the values the presenter gives it and nothing else.
class ResolveSheetModel {
    Q_DECLARE_TR_FUNCTIONS(ResolveSheetModel)

public:
    enum class Notice {
        whatLeavesTheComputer, // a model stage will run
        chooseProvider, // none will
    };

    ResolveSheetModel(std::vector<ResolutionPipeline::StageReadiness> stages, std::int64_t reviewCount);

    const std::vector<ResolutionPipeline::StageReadiness>& stages() const { return stages_; }
    std::int64_t reviewCount() const { return reviewCount_; }

    // "Resolve 1 document", else "Resolve N documents" (zero included).
    QString title() const;
    // Some enabled stage is a direct provider or the hosted gateway; the on-device, catalog and
    // placeholder stages never count.
    // Resolve is offered only then.
    bool isModelStageReady() const;
    Notice notice() const;

    static bool isModelStage(const QString& stageID);
    static QString explanation();
    static QString noticeText(Notice notice);

private:
    std::vector<ResolutionPipeline::StageReadiness> stages_;
    std::int64_t reviewCount_ = 0;
};

} // namespace quillbrae
