/*
 * Maps each workspace to what every view shows for it: its title, symbol, tint, launch title,
 * summary and badge. Each text goes through QCoreApplication::translate under one context, so the
 * lookup runs on every call and follows whatever translator is installed at that moment.
 */
#include "WorkbenchShell/WorkbenchWorkspacePresentation.h"

#include "WorkbenchNavigation/WorkbenchPalette.h"

#include <QCoreApplication>

namespace quillbrae {

WorkbenchWorkspacePresentation presentation(WorkbenchWorkspace workspace)
{
    switch (workspace) {
    case WorkbenchWorkspace::papers:
        // Aggregate initialization: the values must stay in the struct's field order. Swapping
        // launchTitle and summary would still compile, yet show the texts in the wrong places.
        return {
            QCoreApplication::translate("WorkbenchWorkspacePresentation", "Papers"),
            SystemSymbol::booksVertical,
            WorkbenchPalette::papers(),
            QCoreApplication::translate("WorkbenchWorkspacePresentation", "Organize academic work"),
            QCoreApplication::translate("WorkbenchWorkspacePresentation",
                                        "Inventory papers, verify citations, review names, consolidate, and export."),
            QCoreApplication::translate("WorkbenchWorkspacePresentation", "READY")};
    case WorkbenchWorkspace::filesMedia:
        return {QCoreApplication::translate("WorkbenchWorkspacePresentation", "Files & Media"),
                SystemSymbol::photoOnRectangle,
                WorkbenchPalette::media(),
                QCoreApplication::translate("WorkbenchWorkspacePresentation", "Organize files and media"),
                QCoreApplication::translate(
                    "WorkbenchWorkspacePresentation",
                    "Capture a mixed batch, inspect provenance, and review where each item belongs."),
                QCoreApplication::translate("WorkbenchWorkspacePresentation", "CAPTURE + ROUTE REVIEW")};
    case WorkbenchWorkspace::dataVisualize:
        return {QCoreApplication::translate("WorkbenchWorkspacePresentation", "Data & Visualize"),
                SystemSymbol::chartXyaxisLine,
                WorkbenchPalette::data(),
                QCoreApplication::translate("WorkbenchWorkspacePresentation", "Analyze and visualize data"),
                QCoreApplication::translate(
                    "WorkbenchWorkspacePresentation",
                    "Import reviewed tables, profile and compare them locally, then build reproducible "
                    "visualizations."),
                QCoreApplication::translate("WorkbenchWorkspacePresentation", "READY")};
    }
    // Reached only for a value outside the three cases: it gives empty texts and a default,
    // invalid QColor.
    return {};
}

} // namespace quillbrae
