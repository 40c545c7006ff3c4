#pragma once

#include "MainWindow/SidebarSelection.h"

#include <functional>
#include <memory>

class QWidget;

namespace quillbrae {

class AppModel;
class BatchEntity;
class ResearchProject;

// The screens the classic window's detail pane shows, made when the selection asks for one; the
// window owns what it is given. Settings and each library mode are made once and shown again. The screens of batches,
// the library and projects belong to their own features, which implement this, so the window does not depend on them.
class ClassicDetailScreens {
public:
    virtual ~ClassicDetailScreens() = default;

    // The new-batch screen over the window's own model; `onScanned` is called with the batch a
    // scan created, once its files are read.
    virtual QWidget* newBatchScreen(AppModel& model, std::function<void(std::shared_ptr<BatchEntity>)> onScanned) = 0;
    // One batch's inventory; `onOpenReviewQueue` sends the user to the review queue. A batch just
    // scanned is shown with `looksUpCatalogs`: the screen starts its catalog lookups at once.
    virtual QWidget* batchScreen(std::shared_ptr<BatchEntity> batch, std::function<void()> onOpenReviewQueue,
                                 bool looksUpCatalogs) = 0;
    // The library in the mode of one of the four library rows: reviewQueue, citations,
    // consolidatedLibrary or exports.
    virtual QWidget* libraryScreen(SidebarSelection::Kind row) = 0;
    virtual QWidget* projectScreen(std::shared_ptr<ResearchProject> project) = 0;
    // The settings, the same view as the settings window's.
    virtual QWidget* settingsScreen() = 0;
};

} // namespace quillbrae
