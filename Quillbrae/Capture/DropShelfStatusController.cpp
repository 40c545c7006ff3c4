#include "Capture/DropShelfStatusController.h"

#include "Capture/CaptureURL.h"
#include "Capture/DropShelfStore.h"
#include "Capture/WorkbenchNavigationModel.h"

namespace quillbrae {

DropShelfStatusController::DropShelfStatusController(QObject* parent) : QObject(parent)
{
}

void DropShelfStatusController::install(DropShelfStore& store, WorkbenchNavigationModel& navigation)
{
    store_ = &store;
    navigation_ = &navigation;
}

void DropShelfStatusController::handleDrop(const QList<QUrl>& urls)
{
    const QList<QUrl> kept = capturableURLs(urls);
    if (kept.isEmpty() || !store_)
        return;
    store_->capture(kept, CaptureIntake::drop);
}

bool DropShelfStatusController::openWorkbench()
{
    if (!store_ || !store_->batch())
        return false;
    if (navigation_) {
        navigation_->setFilesMediaDestination(FilesMediaWorkspaceDestination::captureReview(store_->batch()->id()));
        navigation_->setSelectedWorkspace(WorkbenchWorkspace::filesMedia);
    }
    return true;
}

} // namespace quillbrae
