/*
 * Derives the sheet's texts from the stages and document count it was given: the title, whether
 * Resolve may be pressed, and which notice to show. Readiness depends on stage ids alone: an
 * enabled stage counts only if its id marks a direct provider or the hosted gateway.
 */
#include "Resolution/ResolveSheetModel.h"

#include <algorithm>

namespace quillbrae {

ResolveSheetModel::ResolveSheetModel(std::vector<ResolutionPipeline::StageReadiness> stages, std::int64_t reviewCount)
    : stages_(std::move(stages)), reviewCount_(reviewCount)
{
}

QString ResolveSheetModel::title() const
{
    // One is the only singular; zero and larger counts go through %n, which tr replaces with the
    // number, giving "Resolve 0 documents" for zero.
    if (reviewCount_ == 1)
        return tr("Resolve 1 document");
    return tr("Resolve %n documents", nullptr, reviewCount_);
}

bool ResolveSheetModel::isModelStageReady() const
{
    return std::ranges::any_of(stages_, [](const ResolutionPipeline::StageReadiness& stage) {
        return stage.isEnabled && isModelStage(stage.id);
    });
}

ResolveSheetModel::Notice ResolveSheetModel::notice() const
{
    return isModelStageReady() ? Notice::whatLeavesTheComputer : Notice::chooseProvider;
}

bool ResolveSheetModel::isModelStage(const QString& stageID)
{
    // A prefix test for direct providers but an exact match for the gateway, so ids like
    // "corvane-local" or a bare "direct" do not count.
    return stageID.startsWith(QLatin1String("direct-")) || stageID == QLatin1String("corvane");
}

QString ResolveSheetModel::explanation()
{
    return tr("Quillbrae retries the private checks first, then uses only the model provider selected in Settings.");
}

QString ResolveSheetModel::noticeText(Notice notice)
{
    switch (notice) {
    case Notice::whatLeavesTheComputer:
        return tr("The steps that use a model send each unresolved file's name, the citation details already read, "
                  "and up to about 6,000 characters of its text. Nothing else leaves this computer.");
    case Notice::chooseProvider:
        // Breaks out to the shared return below, which also covers any value the switch does not
        // list.
        break;
    }
    return tr("Choose a local, direct, or hosted provider in Settings before resolving the remaining documents.");
}

} // namespace quillbrae
