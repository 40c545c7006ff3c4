#pragma once

#include "App/WindowContentFactory.h"
#include "MainWindow/ClassicDetailScreens.h"

#include "Citation/CitationExportFormat.h"
#include "Foundation/DocumentEntity.h"
#include "Foundation/LiveStoreQuery.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace quillbrae {

struct InventorySheets;

// The classic window's detail screens: the new-batch page, a batch's inventory with the sheets the
// app offers, the library in its four modes, a project's page with its data workbench and
// visualization studio, and the settings.
class AppDetailScreens final : public ClassicDetailScreens {
public:
    explicit AppDetailScreens(const WindowServices& services);

    QWidget* newBatchScreen(AppModel& model, std::function<void(std::shared_ptr<BatchEntity>)> onScanned) override;
    QWidget* batchScreen(std::shared_ptr<BatchEntity> batch, std::function<void()> onOpenReviewQueue,
                         bool looksUpCatalogs) override;
    QWidget* libraryScreen(SidebarSelection::Kind row) override;
    QWidget* projectScreen(std::shared_ptr<ResearchProject> project) override;
    QWidget* settingsScreen() override;

private:
    InventorySheets inventorySheets() const;
    static QCoro::Task<std::optional<QString>> chooseExportDestination(QString suggestedName,
                                                                       CitationExportFormat format);

    WindowServices services_;
    // Every stored document, read when the library first opens and shared by its modes.
    std::shared_ptr<LiveStoreQuery<DocumentEntity>> libraryDocuments_;
};

} // namespace quillbrae
