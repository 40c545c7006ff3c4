#pragma once

#include "App/StartupSwitches.h"

class QWidget;

namespace quillbrae {

// Builds what the app's windows show. The classic main window, the workbench shell, the two
// design labs and the settings view are not built yet: until they are, each is an empty widget
// named after the content it stands for.
namespace WindowContentFactory {

QWidget* makeMainWindowContent(MainWindowContent content);
QWidget* makeSettingsContent();

} // namespace WindowContentFactory

} // namespace quillbrae
