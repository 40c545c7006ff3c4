/*
 * Each function reads the environment afresh on every call and keeps no state, so its answer
 * follows whatever the variables hold at that moment; the two lab switches take precedence over
 * the workbench switch.
 */
#include "App/StartupSwitches.h"

#include <QByteArray>
#include <QtGlobal>

namespace quillbrae::StartupSwitches {
namespace {

bool equals(const char* name, const char* value)
{
    return qEnvironmentVariableIsSet(name) && qgetenv(name) == value;
}

} // namespace

bool runsCommandLineAcceptance()
{
    return equals("QUILLBRAE_LOCAL_ANALYSIS_CLI_ACCEPTANCE", "1");
}

MainWindowContent mainWindowContent()
{
    if (equals("QUILLBRAE_DROP_SHELF_DESIGN_LAB", "1"))
        return MainWindowContent::dropShelfDesignLab;
    if (equals("QUILLBRAE_WORKBENCH_DESIGN_LAB", "1"))
        return MainWindowContent::workbenchDesignLab;
    if (equals("QUILLBRAE_TALVIK_WORKBENCH", "0"))
        return MainWindowContent::classicMainWindow;
    return MainWindowContent::workbenchShell;
}

bool installsDropShelf()
{
    // Any value other than exactly "0", including an absent variable, keeps the drop shelf
    // installed.
    return !equals("QUILLBRAE_TALVIK_DROP_SHELF", "0");
}

} // namespace quillbrae::StartupSwitches
