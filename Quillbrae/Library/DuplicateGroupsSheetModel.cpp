/*
 * Holds the duplicates sheet's state for one batch and carries out its resolves. Groups are worked
 * out again from the batch on each call. Picks are kept by group id and checked against the
 * group's current members before use. Both resolves gather every member except the kept one and
 * pass them to ReviewCoordinator::setExcluded in one call. On success they store a summary; a
 * failed save stores a localized message instead. Each change emits changed.
 */
#include "Library/DuplicateGroupsSheetModel.h"

#include "Foundation/BatchEntity.h"
#include "Foundation/DocumentEntity.h"
#include "Foundation/FailureDescription.h"
#include "Resolution/ReviewCoordinator.h"
#include "Store/ObjectStoreError.h"

#include <algorithm>

namespace quillbrae {

DuplicateGroupsSheetModel::DuplicateGroupsSheetModel(std::shared_ptr<BatchEntity> batch, StoreContext& context,
                                                     QObject* parent)
    : QObject(parent), batch_(std::move(batch)), context_(context)
{
}

std::vector<DuplicateGroupModel> DuplicateGroupsSheetModel::groups() const
{
    return DuplicateGrouping::groups(batch_->documents());
}

int DuplicateGroupsSheetModel::duplicateCount(const std::vector<DuplicateGroupModel>& groups)
{
    int count = 0;
    for (const DuplicateGroupModel& group : groups)
        count += std::max(int(group.members.size()) - 1, 0);
    return count;
}

QUuid DuplicateGroupsSheetModel::keptDocumentID(const DuplicateGroupModel& group) const
{
    // A pick is used only while its document is still in the group; otherwise the best copy is
    // used.
    if (const auto pick = keepSelections_.find(group.id); pick != keepSelections_.end()) {
        const bool isMember =
            std::ranges::any_of(group.members, [&](const auto& member) { return member->id() == pick->second; });
        if (isMember)
            return pick->second;
    }
    // Groups have two or more members, so bestCopy returns a document here.
    return DuplicateGrouping::bestCopy(group.members)->id();
}

void DuplicateGroupsSheetModel::keep(const QString& groupID, const QUuid& documentID)
{
    // A later pick replaces an earlier one for the same group id. Picks are never erased, but
    // keptDocumentID ignores one whose document is no longer a member.
    keepSelections_[groupID] = documentID;
    emit changed();
}

DuplicateGroupsSheetModel::Documents DuplicateGroupsSheetModel::othersThanKept(const DuplicateGroupModel& group) const
{
    const QUuid kept = keptDocumentID(group);
    Documents others;
    std::ranges::copy_if(group.members, std::back_inserter(others),
                         [&](const auto& member) { return member->id() != kept; });
    return others;
}

bool DuplicateGroupsSheetModel::dismiss(const Documents& documents)
{
    try {
        // All documents are excluded in one call. On ObjectStoreError the summary is left
        // unchanged and only the error is set.
        ReviewCoordinator::setExcluded(documents, true, context_);
        return true;
    } catch (const ObjectStoreError& error) {
        errorMessage_ = localizedDescription(error);
        emit changed();
        return false;
    }
}

void DuplicateGroupsSheetModel::resolveGroup(const DuplicateGroupModel& group)
{
    const Documents others = othersThanKept(group);
    // When no document is to be dismissed, nothing happens: no save, no summary and no signal.
    if (others.empty() || !dismiss(others))
        return;
    resolvedSummary_ = dismissedDuplicates(int(others.size()));
    emit changed();
}

void DuplicateGroupsSheetModel::resolveAllGroups()
{
    // Worked out once, so the summary counts the groups as they stood before the dismissals.
    const std::vector<DuplicateGroupModel> current = groups();
    Documents others;
    for (const DuplicateGroupModel& group : current)
        std::ranges::move(othersThanKept(group), std::back_inserter(others));
    if (others.empty() || !dismiss(others))
        return;
    // For example, 3 dismissed across 2 groups reads "Dismissed 3 duplicates across 2 groups".
    resolvedSummary_ = dismissedDuplicatesAcrossGroups(int(others.size()), int(current.size()));
    emit changed();
}

void DuplicateGroupsSheetModel::dismissError()
{
    // Emits only when an error was set, so a second call triggers no rebuild.
    if (!errorMessage_)
        return;
    errorMessage_.reset();
    emit changed();
}

QString DuplicateGroupsSheetModel::groupCountLine(int groups)
{
    // A count of one has its own text; every other count, zero included, uses the plural form.
    if (groups == 1)
        return tr("1 group \u2014 pick which copy to keep; the rest are dismissed");
    return tr("%n groups \u2014 pick which copy to keep; the rest are dismissed", nullptr, groups);
}

QString DuplicateGroupsSheetModel::resolveAllHelp(int duplicates)
{
    if (duplicates == 1)
        return tr("Keep the best copy in every group (verified first, then accepted, then newest) and dismiss the "
                  "other 1 document");
    return tr("Keep the best copy in every group (verified first, then accepted, then newest) and dismiss the "
              "other %n documents",
              nullptr, duplicates);
}

QString DuplicateGroupsSheetModel::sectionHeader(const DuplicateGroupModel& group)
{
    // A group has two members at least, so English always says the plural.
    return tr("%n copies \u2014 %1", nullptr, int(group.members.size()))
        .arg(DuplicateGrouping::reasonText(group.reason));
}

QString DuplicateGroupsSheetModel::resolveGroupTitle(int members)
{
    // Two members leave exactly one other to dismiss.
    if (members == 2)
        return tr("Keep Selected, Dismiss 1 Other");
    // All members but the kept one are dismissed, so the count is members − 1.
    return tr("Keep Selected, Dismiss %n Others", nullptr, members - 1);
}

QString DuplicateGroupsSheetModel::dismissedDuplicates(int dismissed)
{
    if (dismissed == 1)
        return tr("Dismissed 1 duplicate");
    return tr("Dismissed %n duplicates", nullptr, dismissed);
}

QString DuplicateGroupsSheetModel::dismissedDuplicatesAcrossGroups(int dismissed, int groups)
{
    const QString duplicates = dismissedDuplicates(dismissed);
    if (groups == 1)
        return tr("%1 across 1 group").arg(duplicates);
    // The dismissed count is already written into duplicates; %n here is the group count.
    return tr("%1 across %n groups", nullptr, groups).arg(duplicates);
}

} // namespace quillbrae
