#include "WorkbenchShell/WorkbenchWorkspacePresentation.h"

#include "WorkbenchNavigation/WorkbenchPalette.h"

namespace quillbrae {

WorkbenchWorkspacePresentation presentation(WorkbenchWorkspace workspace)
{
    switch (workspace) {
    case WorkbenchWorkspace::papers:
        return {QStringLiteral("Papers"),
                SystemSymbol::booksVertical,
                WorkbenchPalette::papers(),
                QStringLiteral("Organize academic work"),
                QStringLiteral("Inventory papers, verify citations, review names, consolidate, and export."),
                QStringLiteral("READY")};
    case WorkbenchWorkspace::filesMedia:
        return {QStringLiteral("Files & Media"),
                SystemSymbol::photoOnRectangle,
                WorkbenchPalette::media(),
                QStringLiteral("Organize files and media"),
                QStringLiteral("Capture a mixed batch, inspect provenance, and review where each item belongs."),
                QStringLiteral("CAPTURE + ROUTE REVIEW")};
    case WorkbenchWorkspace::dataVisualize:
        return {QStringLiteral("Data & Visualize"),
                SystemSymbol::chartXyaxisLine,
                WorkbenchPalette::data(),
                QStringLiteral("Analyze and visualize data"),
                QStringLiteral("Import reviewed tables, profile and compare them locally, then build reproducible "
                               "visualizations."),
                QStringLiteral("READY")};
    }
    return {};
}

} // namespace quillbrae
