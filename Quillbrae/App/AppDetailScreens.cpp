/*
 * Builds the widget behind each detail screen of the classic window, wiring every view to the same
 * services_ copied in at construction. Each call returns a newly allocated widget with no parent,
 * which the caller places. The inventory's sheets and the project page's workbench and studio are
 * not built here. They are handed to the views as callbacks that run later, when the user opens
 * them, and those callbacks capture the services by reference. The library's live document query
 * is made on first use and then shared.
 */
#include "App/AppDetailScreens.h"

#include "DataWorkbench/ResearchDataWorkbenchView.h"
#include "Library/BatchSetupView.h"
#include "Library/CitationLibraryView.h"
#include "Library/DuplicateGroupsSheet.h"
#include "Library/InventorySheets.h"
#include "Library/InventoryView.h"
#include "LibraryFiles/CitationExportPanel.h"
#include "LibraryFiles/ConsolidateSheet.h"
#include "LibraryFiles/ConsolidationCoordinator.h"
#include "LibraryFiles/RenameCoordinator.h"
#include "LibraryFiles/RenameSheet.h"
#include "Research/ResearchProjectView.h"
#include "Resolution/ResolutionPipeline.h"
#include "Resolution/ResolutionScanPasses.h"
#include "Studio/VisualizationStudioSheet.h"

namespace quillbrae {

AppDetailScreens::AppDetailScreens(const WindowServices& services) : services_(services)
{
}

QWidget* AppDetailScreens::newBatchScreen(AppModel& model, std::function<void(std::shared_ptr<BatchEntity>)> onScanned)
{
    return new BatchSetupView(model, services_.context, std::move(onScanned));
}

QWidget* AppDetailScreens::batchScreen(std::shared_ptr<BatchEntity> batch, std::function<void()> onOpenReviewQueue,
                                       bool looksUpCatalogs)
{
    // makePipeline builds a new standard resolution pipeline each time the view asks. It uses the
    // context and settings the view passes, the defaults held by reference, and a copy of the
    // catalogs taken when this screen is built.
    auto* screen =
        new InventoryView(std::move(batch), std::move(onOpenReviewQueue),
                          {.context = services_.context,
                           .storeChanges = services_.changes,
                           .settings = services_.settings,
                           .defaults = services_.defaults,
                           .sheets = inventorySheets(),
                           .catalogs = services_.scanPasses.catalogs(),
                           .makePipeline = [&defaults = services_.defaults, catalogs = services_.scanPasses.catalogs()](
                                               StoreContext& context, const AppSettings& settings) {
                               return ResolutionPipeline::standard(context, settings, defaults, catalogs);
                           }});
    // Otherwise the view is returned without rerunning its lookups.
    if (looksUpCatalogs)
        screen->model().rerunLookups();
    return screen;
}

QWidget* AppDetailScreens::libraryScreen(SidebarSelection::Kind row)
{
    // Only three sidebar rows have a mode of their own. Every other kind falls back to the
    // citations mode.
    const LibraryMode mode = [row] {
        switch (row) {
        case SidebarSelection::Kind::reviewQueue:
            return LibraryMode::review;
        case SidebarSelection::Kind::consolidatedLibrary:
            return LibraryMode::consolidated;
        case SidebarSelection::Kind::exports:
            return LibraryMode::exports;
        default:
            return LibraryMode::citations;
        }
    }();
    // Created once, for the first library screen. Later screens in any mode reuse the same query
    // instead of building another.
    if (!libraryDocuments_)
        libraryDocuments_ = CitationLibraryEnvironment::allDocuments(services_.context, services_.changes);
    return new CitationLibraryView(mode,
                                   {.context = services_.context,
                                    .storeChanges = services_.changes,
                                    .chooseExportDestination = chooseExportDestination,
                                    .documents = libraryDocuments_});
}

QWidget* AppDetailScreens::projectScreen(std::shared_ptr<ResearchProject> project)
{
    // Named references so the callbacks below can capture them by reference. Those callbacks rely
    // on the referred objects outliving the project view.
    AppSettings& settings = services_.settings;
    StoreContext& context = services_.context;
    StoreChangeNotifier& changes = services_.changes;
    return new ResearchProjectView(
        std::move(project),
        {.context = context,
         .changes = changes,
         .makeDataWorkbench = [&settings, &context, &changes](std::shared_ptr<ResearchProject> shown,
                                                              QWidget* parent) -> QWidget* {
             return new ResearchDataWorkbenchView(std::move(shown), settings, context, changes, {}, parent);
         },
         .openVisualizationStudio = [&context](QWidget* window, std::shared_ptr<ResearchProject> shown,
                                               std::shared_ptr<DatasetVersionEntity> version) -> QDialog* {
             return VisualizationStudioSheet::open(
                 window, context,
                 {.project = std::move(shown), .version = version, .availableVersions = {version}, .existing = {}});
         },
         .execute = {}});
}

QWidget* AppDetailScreens::settingsScreen()
{
    return WindowContentFactory::makeSettingsContent(services_.settings, services_.defaults);
}

// Completes without suspending. The panel is asked at once, with no parent window, and its result
// becomes the task's value.
QCoro::Task<std::optional<QString>> AppDetailScreens::chooseExportDestination(QString suggestedName,
                                                                              CitationExportFormat format)
{
    co_return CitationExportPanel::chooseExportFile(nullptr, suggestedName, format);
}

InventorySheets AppDetailScreens::inventorySheets() const
{
    InventorySheets sheets;
    // Each sheet forwards its finishing signals to the request's callbacks, narrowing the qint64
    // counts to int. The sheet is the connection's context object, so forwarding stops when the
    // sheet is destroyed.
    sheets.makeRenameSheet = [&context = services_.context](RenameSheetRequest request, QWidget* parent) -> QDialog* {
        auto* sheet = new RenameSheet(request.batch, *request.settings, context, RenameCoordinator::standard(), parent);
        QObject::connect(sheet, &RenameSheet::renameFinished, sheet,
                         [onDone = std::move(request.onDone)](qint64 renamed) { onDone(int(renamed)); });
        QObject::connect(sheet, &RenameSheet::undoFinished, sheet,
                         [onUndo = std::move(request.onUndo)](qint64 restored) { onUndo(int(restored)); });
        return sheet;
    };
    sheets.makeConsolidateSheet = [&defaults = services_.defaults](ConsolidateSheetRequest request,
                                                                   QWidget* parent) -> QDialog* {
        // The request's raw folder-scheme value is converted here the same way consolidate below
        // converts it, so the sheet and the consolidation read it alike.
        auto* sheet = new ConsolidateSheet(request.batch, request.namingTemplate,
                                           ConsolidationCoordinator::folderScheme(request.folderSchemeRawValue),
                                           defaults, parent);
        QObject::connect(sheet, &ConsolidateSheet::consolidateChosen, sheet,
                         [onConfirm = std::move(request.onConfirm)] { onConfirm(); });
        QObject::connect(sheet, &ConsolidateSheet::reviewFirstChosen, sheet,
                         [onReviewFirst = std::move(request.onReviewFirst)] { onReviewFirst(); });
        return sheet;
    };
    // Both the folder choice and the consolidation go through
    // ConsolidationCoordinator::standard(). The consolidation takes its batch, template and scheme
    // only from its request.
    sheets.chooseConsolidationFolder = [&chooser = services_.folderChooser](std::shared_ptr<BatchEntity> batch) {
        return ConsolidationCoordinator::standard().chooseConsolidationFolder(std::move(batch), chooser);
    };
    sheets.consolidate = [&context = services_.context](ConsolidationRequest request) {
        return ConsolidationCoordinator::standard().consolidate(
            std::move(request.batch), request.namingTemplate,
            ConsolidationCoordinator::folderScheme(request.folderSchemeRawValue), context);
    };
    sheets.makeDuplicatesSheet = [&context = services_.context, &changes = services_.changes](
                                     std::shared_ptr<BatchEntity> batch, QWidget* parent) -> QDialog* {
        return new DuplicateGroupsSheet(std::move(batch), context, changes, parent);
    };
    // The same static chooser the library screens use, so both open the same export panel.
    sheets.chooseExportDestination = chooseExportDestination;
    return sheets;
}

} // namespace quillbrae
