#pragma once

#include "App/StartupSwitches.h"

class QWidget;

namespace quillbrae {

class DropShelfStore;

// Builds what the app's windows show. The classic main window, the workbench shell, the
// workbench design lab and the settings view are not built yet: until they are, each is an empty
// widget named after the content it stands for.
namespace WindowContentFactory {

// The drop-shelf design lab shows the batch of `dropShelfStore`, which must outlive it.
QWidget* makeMainWindowContent(MainWindowContent content, DropShelfStore& dropShelfStore);
QWidget* makeSettingsContent();

} // namespace WindowContentFactory

} // namespace quillbrae
