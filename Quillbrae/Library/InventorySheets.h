#pragma once

#include "Citation/CitationExportFormat.h"
#include "FileOperations/ConsolidationResult.h"
#include "Inventory/NamingTemplate.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QDialog;
class QWidget;

namespace quillbrae {

class AppSettings;
class BatchEntity;

// What the rename sheet is given: the batch, the settings whose naming template it uses, and the
// screen's handlers for a finished rename and a finished undo (each with the number of files).
struct RenameSheetRequest {
    std::shared_ptr<BatchEntity> batch;
    AppSettings* settings = nullptr;
    std::function<void(int count)> onDone;
    std::function<void(int count)> onUndo;
};

// What the consolidate sheet is given: the batch, the naming template and the folder-scheme
// setting's raw text (read by the consolidation's own parser), and the screen's handlers for
// "review first" and for confirming. The sheet closes itself before it calls either.
struct ConsolidateSheetRequest {
    std::shared_ptr<BatchEntity> batch;
    NamingTemplate namingTemplate = NamingTemplate::defaultTemplate();
    QString folderSchemeRawValue;
    std::function<void()> onReviewFirst;
    std::function<void()> onConfirm;
};

// One consolidation of a batch's accepted documents into its library folder.
struct ConsolidationRequest {
    std::shared_ptr<BatchEntity> batch;
    NamingTemplate namingTemplate = NamingTemplate::defaultTemplate();
    QString folderSchemeRawValue;
};

// The sheets and file work the inventory screen opens but other parts of the app build: renaming
// in place, the duplicate groups, consolidation into the library and the export's save panel. The
// window that hosts the screen fills in what it has. Whatever is left empty is not offered: its
// controls stay disabled (with their usual help text), and the screen never opens an empty
// window in its place.
struct InventorySheets {
    // Each makes a dialog over `parent` that the screen opens window-modally and deletes once
    // closed.
    std::function<QDialog*(RenameSheetRequest request, QWidget* parent)> makeRenameSheet;
    std::function<QDialog*(std::shared_ptr<BatchEntity> batch, QWidget* parent)> makeDuplicatesSheet;
    std::function<QDialog*(ConsolidateSheetRequest request, QWidget* parent)> makeConsolidateSheet;

    // Makes sure the batch has a library folder, asking the user only when it has none: false
    // when it still has none (the user cancelled).
    std::function<QCoro::Task<bool>(std::shared_ptr<BatchEntity> batch)> chooseConsolidationFolder;
    // Copies the batch's accepted files into its library folder; one result per planned copy.
    std::function<QCoro::Task<std::vector<ConsolidationResult>>(ConsolidationRequest request)> consolidate;

    // The export's save panel, run application-modally, suggesting `suggestedName` for a file in
    // `format`; it asks before the user picks a file that exists. The chosen file's path, or
    // nothing when the user cancelled.
    std::function<QCoro::Task<std::optional<QString>>(QString suggestedName, CitationExportFormat format)>
        chooseExportDestination;

    bool offersRename() const { return bool(makeRenameSheet); }
    bool offersDuplicates() const { return bool(makeDuplicatesSheet); }
    bool offersConsolidation() const { return makeConsolidateSheet && chooseConsolidationFolder && consolidate; }
    bool offersExport() const { return bool(chooseExportDestination); }
};

} // namespace quillbrae
