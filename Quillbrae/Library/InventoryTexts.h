#pragma once

#include <QCoreApplication>
#include <QString>

namespace quillbrae {

class CitationExportFormat;

// The texts of the inventory screen that depend on a count or a state: the result lines its
// handlers and runs report and the help texts of its controls. Counts are written as plain
// decimal numbers; a counted word takes its plural whenever the count is not exactly 1.
class InventoryTexts {
    Q_DECLARE_TR_FUNCTIONS(InventoryTexts)

public:
    // Result lines.
    static QString renamedInPlace(int count);
    static QString restoredFilenames(int count);
    static QString consolidated(int copied, int collapsed, int present, int failed);
    static QString consolidationFailures(int failed);
    static QString acceptedVerified(int count);
    static QString noVerifiedWaiting();
    static QString exported(const CitationExportFormat& format, const QString& fileName);
    // The export's file could not be written; `errorNumber` is the failed call's errno.
    static QString exportNotWritten(const QString& fileName, int errorNumber);
    static QString confirmedAgainstCatalogs(int count);
    // A lookup run whose requests failed: what it confirmed, if anything, why the rest is missing
    // and how many documents were not looked up.
    static QString catalogsNotReached(int confirmed, int notLookedUp);
    static QString lookupCancelled();
    // Beside the lookup run's progress bar.
    static QString checkingCatalogs(int completed, int total);
    static QString identifiedMore(int count);
    static QString identifiedNone();
    static QString resolutionStopped();

    // Help texts of the header's actions.
    static QString renameHelp(int accepted);
    static QString consolidateHelp(int accepted);
    static QString resolveHelp(int needsReview);
    static QString exportHelp(int accepted);
    static QString moreHelp(bool onlineLookupsAllowed);

    // The summary filter bar and the selection bar.
    static QString identifiedCount(int count);
    static QString verifiedCount(int count);
    static QString needAttentionCount(int count);
    static QString needsAttentionHelp(bool filterIsOn);
    static QString skippedCount(long long count);
    static QString exactDuplicates(int count);
    static QString likelyDuplicateGroups(int count);
    static QString duplicatesHelp();
    static QString resultCount(int count);
    static QString selectedCount(int count);

    // The note shown while the on-device model cannot be used.
    static QString onDeviceModelNote();
};

} // namespace quillbrae
