/*
 * Builds the inventory screen's translatable result lines and help texts from counts and flags.
 * Each text goes through tr, so a translation can replace it. Counted phrases use a separate
 * source string for a count of exactly 1 and a %n string, passed the count, for every other count,
 * so translators also get their language's plural forms. Counts filled in with arg appear as plain
 * decimal numbers with no plural choice. No function keeps state; each builds its text anew from
 * its arguments.
 */
#include "Library/InventoryTexts.h"

#include "Foundation/FailureDescription.h"

#include "Citation/CitationExportFormat.h"

namespace quillbrae {

QString InventoryTexts::renamedInPlace(int count)
{
    // A count of 1 has its own singular sentence; 0, negatives and anything above 1 take the %n
    // plural, e.g. 3 gives "Renamed 3 files in place".
    if (count == 1)
        return tr("Renamed 1 file in place");
    return tr("Renamed %n files in place", nullptr, count);
}

QString InventoryTexts::restoredFilenames(int count)
{
    if (count == 1)
        return tr("Restored 1 original filename");
    return tr("Restored %n original filenames", nullptr, count);
}

QString InventoryTexts::consolidated(int copied, int collapsed, int present, int failed)
{
    // The four counts fill %1 to %4 in order, each through its own arg call, e.g. 5, 1, 0, 2 gives
    // "5 copied, 1 duplicates collapsed, 0 already present, 2 failed"; no noun changes for a count
    // of 1.
    return tr("%1 copied, %2 duplicates collapsed, %3 already present, %4 failed")
        .arg(copied)
        .arg(collapsed)
        .arg(present)
        .arg(failed);
}

QString InventoryTexts::consolidationFailures(int failed)
{
    if (failed == 1)
        return tr("Quillbrae couldn't copy 1 file. Completed copies were kept; failed items remain available to "
                  "retry.");
    return tr("Quillbrae couldn't copy %n files. Completed copies were kept; failed items remain available to retry.",
              nullptr, failed);
}

QString InventoryTexts::acceptedVerified(int count)
{
    if (count == 1)
        return tr("Accepted 1 verified citation");
    return tr("Accepted %n verified citations", nullptr, count);
}

QString InventoryTexts::noVerifiedWaiting()
{
    return tr("No verified citations were waiting to be accepted");
}

QString InventoryTexts::exported(const CitationExportFormat& format, const QString& fileName)
{
    // One arg call with two strings fills both places at once, so a display name or file name that
    // itself holds %2 is not substituted a second time. The format's name is read as UTF-8.
    return tr("Exported %1 as %2").arg(QString::fromUtf8(format.displayName()), fileName);
}

QString InventoryTexts::exportNotWritten(const QString& fileName, int errorNumber)
{
    // The file name goes into the message first; the message and the errno are then passed
    // together to withReason.
    return withReason(tr("Quillbrae couldn't write the export to \u201c%1\u201d").arg(fileName), errorNumber);
}

QString InventoryTexts::confirmedAgainstCatalogs(int count)
{
    if (count == 1)
        return tr("Confirmed 1 document against the catalogs");
    return tr("Confirmed %n documents against the catalogs", nullptr, count);
}

QString InventoryTexts::catalogsNotReached(int confirmed, int notLookedUp)
{
    // The singular or plural sentence is chosen by notLookedUp alone.
    const QString text = notLookedUp == 1
        ? tr("Couldn't reach the scholarly catalogs. Check your connection. 1 document was not looked up.")
        : tr("Couldn't reach the scholarly catalogs. Check your connection. %n documents were not looked up.", nullptr,
             notLookedUp);
    // With at least one confirmation the confirmed sentence leads, e.g. 3 and 2 give "Confirmed 3
    // documents against the catalogs. Couldn't reach the scholarly catalogs. Check your
    // connection. 2 documents were not looked up."; with none, only the failure text is returned.
    if (confirmed > 0)
        return tr("%1. %2").arg(confirmedAgainstCatalogs(confirmed), text);
    return text;
}

QString InventoryTexts::checkingCatalogs(int completed, int total)
{
    // Both numbers are plain decimals, e.g. 4 and 10 end the text with "4 of 10".
    return tr("Checking catalogs\u2026 %1 of %2").arg(completed).arg(total);
}

QString InventoryTexts::lookupCancelled()
{
    return tr("Catalog lookup cancelled");
}

QString InventoryTexts::identifiedMore(int count)
{
    if (count == 1)
        return tr("Identified 1 more document");
    return tr("Identified %n more documents", nullptr, count);
}

QString InventoryTexts::identifiedNone()
{
    return tr("Couldn't confidently identify any of the remaining documents");
}

QString InventoryTexts::resolutionStopped()
{
    return tr("Resolution stopped. Any completed checks were kept.");
}

QString InventoryTexts::renameHelp(int accepted)
{
    // A count of 0 gets its own text, telling the user to accept citations first rather than
    // naming zero files.
    if (accepted == 0)
        return tr("Accept citations first \u2014 rename only touches files you've accepted");
    if (accepted == 1)
        return tr("Rename the 1 accepted file right where they are");
    return tr("Rename the %n accepted files right where they are", nullptr, accepted);
}

QString InventoryTexts::consolidateHelp(int accepted)
{
    if (accepted == 0)
        return tr("Accept citations first \u2014 consolidation copies only accepted citations");
    if (accepted == 1)
        return tr("Copy the 1 accepted citation into your library");
    return tr("Copy the %n accepted citations into your library", nullptr, accepted);
}

QString InventoryTexts::resolveHelp(int needsReview)
{
    // Zero documents needing review reports that every document is identified instead of offering
    // to try.
    if (needsReview == 0)
        return tr("Every document has been identified");
    if (needsReview == 1)
        return tr("Try the on-device model, the scholarly catalogs, and any model provider you've set up on the 1 "
                  "document still needing review");
    return tr("Try the on-device model, the scholarly catalogs, and any model provider you've set up on the %n "
              "documents still needing review",
              nullptr, needsReview);
}

QString InventoryTexts::exportHelp(int accepted)
{
    if (accepted == 0)
        return tr("Nothing to export yet \u2014 exports include only the citations you've accepted");
    if (accepted == 1)
        return tr("Export the 1 accepted citation");
    return tr("Export the %n accepted citations", nullptr, accepted);
}

QString InventoryTexts::moreHelp(bool onlineLookupsAllowed)
{
    // The flag only picks the text; with lookups off, the text points the user to Settings.
    if (onlineLookupsAllowed)
        return tr("Check the scholarly catalogs again for this batch");
    return tr("Online lookups are turned off in Settings");
}

QString InventoryTexts::identifiedCount(int count)
{
    // identifiedCount, verifiedCount, needAttentionCount and selectedCount fill in with arg, so
    // their nouns never vary with the count.
    return tr("%1 identified").arg(count);
}

QString InventoryTexts::verifiedCount(int count)
{
    return tr("%1 verified online").arg(count);
}

QString InventoryTexts::needAttentionCount(int count)
{
    return tr("%1 need attention").arg(count);
}

QString InventoryTexts::needsAttentionHelp(bool filterIsOn)
{
    if (filterIsOn)
        return tr("Show all documents");
    return tr("Show only the documents that need attention");
}

QString InventoryTexts::skippedCount(long long count)
{
    // Takes a long long, which arg also writes as a plain decimal.
    return tr("%1 skipped (unsupported type)").arg(count);
}

QString InventoryTexts::exactDuplicates(int count)
{
    if (count == 1)
        return tr("1 exact duplicate");
    return tr("%n exact duplicates", nullptr, count);
}

QString InventoryTexts::likelyDuplicateGroups(int count)
{
    if (count == 1)
        return tr("1 likely-duplicate group");
    return tr("%n likely-duplicate groups", nullptr, count);
}

QString InventoryTexts::duplicatesHelp()
{
    return tr("Browse the duplicate groups and pick which copy to keep");
}

QString InventoryTexts::resultCount(int count)
{
    if (count == 1)
        return tr("1 result");
    return tr("%n results", nullptr, count);
}

QString InventoryTexts::selectedCount(int count)
{
    return tr("%1 selected").arg(count);
}

QString InventoryTexts::onDeviceModelNote()
{
    return tr("On-device title reading isn't available on this computer \u2014 Quillbrae doesn't offer an on-device "
              "model here. Everything else still works.");
}

} // namespace quillbrae
