/*
 * Gives each import phase the text shown on the progress row and a fixed share of the whole
 * import. Every label is translated under the TabularImportPhase context.
 */
#include "DataWorkbench/TabularImportPhase.h"

#include <QCoreApplication>

namespace quillbrae {
namespace {

// Exists only to give tr() a translation context. It is never instantiated.
class Texts {
    Q_DECLARE_TR_FUNCTIONS(TabularImportPhase)
};

} // namespace

QString tabularImportPhaseLabel(TabularImportPhase phase)
{
    switch (phase) {
    case TabularImportPhase::authorizing:
        return Texts::tr("Authorizing file access");
    case TabularImportPhase::sizing:
        return Texts::tr("Checking file size");
    case TabularImportPhase::reading:
        return Texts::tr("Reading file");
    case TabularImportPhase::parsing:
        return Texts::tr("Parsing rows");
    case TabularImportPhase::preparing:
        return Texts::tr("Preparing preview");
    case TabularImportPhase::complete:
        return Texts::tr("Preview ready");
    }
    // Reached only for a value outside the enumerators, such as one cast from an integer. Such a
    // value gets an empty label.
    return {};
}

double tabularImportPhaseFraction(TabularImportPhase phase)
{
    // The shares rise in the same order as the phases (0, 0.1, 0.25, 0.5, 0.8, 1), so a phase that
    // only moves forward fills the bar without stepping back.
    switch (phase) {
    case TabularImportPhase::authorizing:
        return 0.0;
    case TabularImportPhase::sizing:
        return 0.1;
    case TabularImportPhase::reading:
        return 0.25;
    case TabularImportPhase::parsing:
        return 0.5;
    case TabularImportPhase::preparing:
        return 0.8;
    case TabularImportPhase::complete:
        return 1.0;
    }
    // An out-of-range value shows an empty bar.
    return 0.0;
}

} // namespace quillbrae
