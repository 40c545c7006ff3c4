#pragma once

#include "Library/InventorySheets.h"
#include "Resolution/CatalogClients.h"
#include "Resolution/ResolutionPipeline.h"

#include "Citation/FoundationModelGate.h"
#include "Platform/SystemFileOperations.h"

#include <functional>
#include <memory>

class QSettings;

namespace quillbrae {

class AppSettings;
class StoreChangeNotifier;
class StoreContext;

// What the window that hosts an inventory screen provides: its store context (the screen saves
// through it after every decision), the store's change signal (the screen reads the batch again
// after every save), the user settings, the sheets other parts of the app build, and the services
// the runs use. The context, the notifier, the settings and their store must outlive the screen
// and its runs.
struct InventoryEnvironment {
    StoreContext& context;
    StoreChangeNotifier& storeChanges;
    AppSettings& settings;
    // The app's settings store, which keeps the hosted gateway's daily allowance; the one the
    // settings are read from.
    QSettings& defaults;
    InventorySheets sheets = {};
    // Where the catalog lookups go.
    CatalogClients catalogs = CatalogClients::standard();
    // The resolution pipeline, built from the settings as they are when asked.
    std::function<ResolutionPipeline(StoreContext&, const AppSettings&)> makePipeline =
        [&defaults = defaults](StoreContext& context, const AppSettings& settings) {
            return ResolutionPipeline::standard(context, settings, defaults);
        };
    // Asked anew each time the screen decides whether to show the on-device note.
    std::function<FoundationModelGate::Status()> modelStatus = [] { return FoundationModelGate::status(); };
    // What the export writes its file through.
    std::shared_ptr<FileOperations> fileOperations = std::make_shared<SystemFileOperations>();
};

// The naming template the settings hold, or the default one when theirs does not parse.
NamingTemplate namingTemplateOf(const AppSettings& settings);

} // namespace quillbrae
