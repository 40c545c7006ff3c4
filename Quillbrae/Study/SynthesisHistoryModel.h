#pragma once

#include "ResearchEntities/SynthesisRunEntity.h"

#include <QAbstractListModel>
#include <QString>
#include <QUuid>

#include <memory>
#include <optional>
#include <vector>

namespace quillbrae {

// The synthesis runs of a project as a list, newest first, one row per run: its question, its
// status, who answered it and when, why it needs review before a retry, and the error it ended
// with. The model synthesis panel fills it; a view draws it (SynthesisHistoryDelegate). Main thread
// only.
class SynthesisHistoryModel final : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        statusRole = Qt::UserRole + 1, // "Failed": the stored status with each word capitalized
        failedRole, // bool: the run ended "failed"
        detailsRole, // "provider · model · created"
        reviewReasonRole, // "Needs review: …", or nothing
        errorRole, // the stored error message, or nothing
        runIDRole, // QUuid
    };

    // One run and why it may not be retried now, if so.
    struct Entry {
        std::shared_ptr<SynthesisRunEntity> run;
        std::optional<QString> reviewReason;
    };

    explicit SynthesisHistoryModel(QObject* parent = nullptr);

    // Shows these runs, in this order; the same runs as shown are changed in place.
    void setEntries(std::vector<Entry> entries);
    const std::vector<Entry>& entries() const { return entries_; }
    // The row of the run; -1 when it is not listed.
    int rowOf(const QUuid& runID) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    // The question as the display text and tool tip; the roles above; and for assistive
    // technologies every line of the row in one sentence.
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::vector<Entry> entries_;
};

} // namespace quillbrae
