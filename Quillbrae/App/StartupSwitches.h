#pragma once

namespace quillbrae {

// What a main window shows, chosen anew each time its content is built.
enum class MainWindowContent { dropShelfDesignLab, workbenchDesignLab, classicMainWindow, workbenchShell };

// The environment switches read at start-up and whenever a window's content is built. A switch
// counts only when its text is exactly the one it is compared with: absent, empty and every other
// text (" 1", "true") mean not set.
namespace StartupSwitches {

// "QUILLBRAE_LOCAL_ANALYSIS_CLI_ACCEPTANCE" is "1".
bool runsCommandLineAcceptance();

// The drop-shelf lab if "QUILLBRAE_DROP_SHELF_DESIGN_LAB" is "1", else the workbench lab if
// "QUILLBRAE_WORKBENCH_DESIGN_LAB" is "1", else the classic main window if
// "QUILLBRAE_TALVIK_WORKBENCH" is "0", else the workbench shell.
MainWindowContent mainWindowContent();

// Unless "QUILLBRAE_TALVIK_DROP_SHELF" is "0".
bool installsDropShelf();

} // namespace StartupSwitches

} // namespace quillbrae
