#include "App/AppDetailScreens.h"

#include "FileOperations/RenameCoordinator.h"
#include "FileOperations/RenameSheet.h"
#include "Library/InventorySheets.h"
#include "Library/InventoryView.h"

namespace quillbrae {

AppDetailScreens::AppDetailScreens(const WindowServices& services, std::unique_ptr<ClassicDetailScreens> others)
    : services_(services), others_(std::move(others))
{
}

QWidget* AppDetailScreens::newBatchScreen(AppModel& model, std::function<void(std::shared_ptr<BatchEntity>)> onScanned)
{
    return others_->newBatchScreen(model, std::move(onScanned));
}

QWidget* AppDetailScreens::batchScreen(std::shared_ptr<BatchEntity> batch, std::function<void()> onOpenReviewQueue)
{
    return new InventoryView(std::move(batch), std::move(onOpenReviewQueue),
                             {.context = services_.context,
                              .storeChanges = services_.changes,
                              .settings = services_.settings,
                              .defaults = services_.defaults,
                              .sheets = inventorySheets()});
}

QWidget* AppDetailScreens::libraryScreen(SidebarSelection::Kind row)
{
    return others_->libraryScreen(row);
}

QWidget* AppDetailScreens::projectScreen(std::shared_ptr<ResearchProject> project)
{
    return others_->projectScreen(std::move(project));
}

QWidget* AppDetailScreens::settingsScreen()
{
    return others_->settingsScreen();
}

// The duplicate groups, consolidation and the export's save panel are not offered yet: the screen
// keeps their controls disabled.
InventorySheets AppDetailScreens::inventorySheets() const
{
    InventorySheets sheets;
    sheets.makeRenameSheet = [&context = services_.context](RenameSheetRequest request, QWidget* parent) -> QDialog* {
        auto* sheet = new RenameSheet(request.batch, *request.settings, context, RenameCoordinator::standard(), parent);
        QObject::connect(sheet, &RenameSheet::renameFinished, sheet,
                         [onDone = std::move(request.onDone)](qint64 renamed) { onDone(int(renamed)); });
        QObject::connect(sheet, &RenameSheet::undoFinished, sheet,
                         [onUndo = std::move(request.onUndo)](qint64 restored) { onUndo(int(restored)); });
        return sheet;
    };
    return sheets;
}

} // namespace quillbrae
