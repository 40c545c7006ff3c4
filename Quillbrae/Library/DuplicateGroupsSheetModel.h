#pragma once

#include "Library/DuplicateGroups.h"

#include <QObject>
#include <QString>
#include <QUuid>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace quillbrae {

class BatchEntity;
class StoreContext;

// The state and logic of the duplicate groups sheet of one batch, without a widget: the groups
// worked out anew from the batch's documents whenever asked, the copy the user picked to keep in
// each group, and the resolves that dismiss the other copies and save at once. Only the review
// flags of the dismissed documents change. Main thread only.
class DuplicateGroupsSheetModel : public QObject {
    Q_OBJECT

public:
    using Documents = DuplicateGrouping::Documents;

    // The context must outlive the model.
    DuplicateGroupsSheetModel(std::shared_ptr<BatchEntity> batch, StoreContext& context, QObject* parent = nullptr);

    // The batch's groups as its documents stand now.
    std::vector<DuplicateGroupModel> groups() const;
    // Over the groups: the documents that resolving every one of them dismisses.
    static int duplicateCount(const std::vector<DuplicateGroupModel>& groups);

    // The member the user picked for the group, when it is still one of its members (the links may
    // have changed since, giving the group's id to other documents); otherwise the group's best copy.
    QUuid keptDocumentID(const DuplicateGroupModel& group) const;
    void keep(const QString& groupID, const QUuid& documentID);

    // Dismisses the group's members other than the kept one and saves.
    void resolveGroup(const DuplicateGroupModel& group);
    // Dismisses, in every group, the members other than the kept one, with one save.
    void resolveAllGroups();

    // The result of the last resolve that saved.
    const std::optional<QString>& resolvedSummary() const { return resolvedSummary_; }
    // Set by a save that failed; the store context has then taken the dismissals back.
    const std::optional<QString>& errorMessage() const { return errorMessage_; }
    void dismissError();

    // Texts that depend on a count.
    static QString groupCountLine(int groups);
    static QString resolveAllHelp(int duplicates);
    static QString sectionHeader(const DuplicateGroupModel& group);
    static QString resolveGroupTitle(int members);
    static QString dismissedDuplicates(int dismissed);
    static QString dismissedDuplicatesAcrossGroups(int dismissed, int groups);

signals:
    // Something the sheet shows changed: the documents, a pick, the summary or the error.
    void changed();

private:
    // Dismisses the documents with one save; false when the save failed.
    bool dismiss(const Documents& documents);
    Documents othersThanKept(const DuplicateGroupModel& group) const;

    std::shared_ptr<BatchEntity> batch_;
    StoreContext& context_;
    std::map<QString, QUuid> keepSelections_;
    std::optional<QString> resolvedSummary_;
    std::optional<QString> errorMessage_;
};

} // namespace quillbrae
