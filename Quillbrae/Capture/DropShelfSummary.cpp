/*
 * Derives a batch's link count, read-recovery count and spoken summary on demand by scanning the
 * items of the CaptureBatch it holds, and labels one item's fingerprint. Both counts are
 * recomputed on each call. accessibilitySummary calls them to decide which notes to add.
 */
#include "Capture/DropShelfSummary.h"

#include "Capture/DropShelfIntakeWorker.h"
#include "WorkbenchNavigation/WorkbenchPalette.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>

namespace quillbrae {

int DropShelfSummary::linkCount() const
{
    // Counts remote references only, whatever rule or hash they carry.
    return int(std::ranges::count_if(batch_.items(), [](const CaptureItem& item) {
        return item.source().kind() == CaptureSource::Kind::remoteReference;
    }));
}

int DropShelfSummary::readRecoveryCount() const
{
    // The summary tests expect a link carrying the read-failed rule to count 0 here.
    return int(std::ranges::count_if(batch_.items(), isReadFailedItem));
}

QString DropShelfSummary::accessibilitySummary() const
{
    // Each singular is its own sentence so English reads right with no translator installed.
    const int itemCount = int(batch_.items().size());
    // The %n form is passed the count, so translate puts the number in place of %n even with no
    // translator installed.
    QStringList sentences{
        itemCount == 1 ? QCoreApplication::translate("DropShelfSummary", "Captured 1 item")
                       : QCoreApplication::translate("DropShelfSummary", "Captured %n items", nullptr, itemCount)};

    QStringList breakdown;
    // Adds one "Title, count" pair for every route in allCases order, zeros included, joined with
    // "; ".
    for (const WorkbenchRoute route : allCases<WorkbenchRoute>())
        breakdown.append(QStringLiteral("%1, %2").arg(title(route)).arg(batch_.items(route).size()));
    sentences.append(breakdown.join(QStringLiteral("; ")));

    if (const int links = linkCount(); links != 0)
        sentences.append(links == 1
                             ? QCoreApplication::translate("DropShelfSummary", "1 link was recorded but not fetched")
                             : QCoreApplication::translate("DropShelfSummary", "%n links were recorded but not fetched",
                                                           nullptr, links));
    if (const int unread = readRecoveryCount(); unread != 0)
        sentences.append(unread == 1 ? QCoreApplication::translate("DropShelfSummary", "1 item needs read recovery")
                                     : QCoreApplication::translate("DropShelfSummary", "%n items need read recovery",
                                                                   nullptr, unread));

    sentences.append(QCoreApplication::translate("DropShelfSummary", "No files changed"));
    // Joins the sentences with ". " and ends with a period, e.g. "Captured 1 item. Papers, 1;
    // Data, 0; Media, 0; Needs route, 0. No files changed."
    return sentences.join(QStringLiteral(". ")) + QLatin1Char('.');
}

QString fingerprintLabel(const CaptureItem& item)
{
    // The link test comes first, so a link that carries a hash is still labelled "Link only".
    if (item.source().kind() == CaptureSource::Kind::remoteReference)
        return QCoreApplication::translate("DropShelfSummary", "Link only");
    if (item.sha256())
        return QString::fromStdString(item.sha256()->substr(0, 7));
    if (isReadFailedItem(item))
        return QCoreApplication::translate("DropShelfSummary", "Unreadable");
    return QCoreApplication::translate("DropShelfSummary", "Not fingerprinted");
}

} // namespace quillbrae
