#pragma once

#include "MainWindow/ClassicDetailScreens.h"

#include <functional>

namespace quillbrae {

class StoreChangeNotifier;
class StoreContext;

// Detail screens for tests of the classic window's routing: each says what the store holds for its
// row, in plain sentences kept up to date after every save, so a test sees which row is shown and
// that it follows the store. The context and the notifier must outlive the screens.
class StoreSummaryScreens final : public ClassicDetailScreens {
public:
    StoreSummaryScreens(StoreContext& context, StoreChangeNotifier& changes,
                        std::function<QWidget*()> makeSettingsScreen);

    QWidget* newBatchScreen(AppModel& model, std::function<void(std::shared_ptr<BatchEntity>)> onScanned) override;
    QWidget* batchScreen(std::shared_ptr<BatchEntity> batch, std::function<void()> onOpenReviewQueue,
                         bool looksUpCatalogs) override;
    QWidget* libraryScreen(SidebarSelection::Kind row) override;
    QWidget* projectScreen(std::shared_ptr<ResearchProject> project) override;
    QWidget* settingsScreen() override;

private:
    StoreContext& context_;
    StoreChangeNotifier& changes_;
    std::function<QWidget*()> makeSettingsScreen_;
};

} // namespace quillbrae
