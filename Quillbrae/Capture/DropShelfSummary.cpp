#include "Capture/DropShelfSummary.h"

#include "Capture/DropShelfIntakeWorker.h"
#include "WorkbenchNavigation/WorkbenchPalette.h"

#include <QStringList>

#include <algorithm>

namespace quillbrae {

int DropShelfSummary::linkCount() const
{
    return int(std::ranges::count_if(batch_.items(), [](const CaptureItem& item) {
        return item.source().kind() == CaptureSource::Kind::remoteReference;
    }));
}

int DropShelfSummary::readRecoveryCount() const
{
    return int(std::ranges::count_if(batch_.items(), isReadFailedItem));
}

QString DropShelfSummary::accessibilitySummary() const
{
    const auto itemCount = batch_.items().size();
    QStringList sentences{QStringLiteral("Captured %1 %2")
                              .arg(itemCount)
                              .arg(itemCount == 1 ? QStringLiteral("item") : QStringLiteral("items"))};

    QStringList breakdown;
    for (const WorkbenchRoute route : allCases<WorkbenchRoute>())
        breakdown.append(QStringLiteral("%1, %2").arg(title(route)).arg(batch_.items(route).size()));
    sentences.append(breakdown.join(QStringLiteral("; ")));

    if (const int links = linkCount(); links != 0)
        sentences.append(QStringLiteral("%1 %2 recorded but not fetched")
                             .arg(links)
                             .arg(links == 1 ? QStringLiteral("link was") : QStringLiteral("links were")));
    if (const int unread = readRecoveryCount(); unread != 0)
        sentences.append(QStringLiteral("%1 %2 read recovery")
                             .arg(unread)
                             .arg(unread == 1 ? QStringLiteral("item needs") : QStringLiteral("items need")));

    sentences.append(QStringLiteral("No files changed"));
    return sentences.join(QStringLiteral(". ")) + QLatin1Char('.');
}

QString fingerprintLabel(const CaptureItem& item)
{
    if (item.source().kind() == CaptureSource::Kind::remoteReference)
        return QStringLiteral("Link only");
    if (item.sha256())
        return QString::fromStdString(item.sha256()->substr(0, 7));
    if (isReadFailedItem(item))
        return QStringLiteral("Unreadable");
    return QStringLiteral("Not fingerprinted");
}

} // namespace quillbrae
