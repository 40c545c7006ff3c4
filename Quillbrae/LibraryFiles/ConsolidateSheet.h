#pragma once

#include "Inventory/FolderScheme.h"
#include "Inventory/NamingTemplate.h"

#include <QDialog>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>

class QLabel;
class QProgressBar;
class QPushButton;
class QSettings;
class QVBoxLayout;

namespace quillbrae {

class AppSettings;
class BatchEntity;

// What a consolidation would do now, as the sheet shows it before the run.
struct ConsolidatePlanSummary {
    // Copies that share no other document's content and whose name is free in the library.
    std::int64_t toCopy = 0;
    // Documents whose content another document of the plan already brings.
    std::int64_t duplicatesCollapsed = 0;
    // Copies whose name something in the library already has.
    std::int64_t alreadyPresent = 0;
    // Documents neither accepted nor dismissed: skipped by the run.
    std::int64_t needsReviewCount = 0;

    friend bool operator==(const ConsolidatePlanSummary&, const ConsolidatePlanSummary&) = default;
};

// The window-modal sheet shown before a batch is consolidated into the library folder: where the
// copies go, how many would be copied, folded into one copy or found in place already, a note on
// the citation records, and a warning when documents still wait for review. It changes nothing:
// it plans without copying and only tests which names exist. Cancel (Escape) closes it; Consolidate
// or Consolidate Accepted, and Review First, close it and then say so through their signals. With
// documents waiting, Return means Review First; otherwise Consolidate, once the preview is ready.
class ConsolidateSheet : public QDialog {
    Q_OBJECT

public:
    // `batch` and `defaults` must outlive the sheet.
    ConsolidateSheet(std::shared_ptr<BatchEntity> batch, NamingTemplate namingTemplate, FolderScheme folderScheme,
                     QSettings& defaults, QWidget* parent = nullptr);

    // Opens the sheet over `parent` with the template and scheme of the settings; it deletes itself
    // when closed.
    static ConsolidateSheet* present(std::shared_ptr<BatchEntity> batch, const AppSettings& settings,
                                     QSettings& defaults, QWidget* parent);

    // The batch's own library folder when its bookmark still resolves, else the last one chosen,
    // else none. Renews a stale stored default on the way (BookmarkStore).
    static std::optional<QString> libraryFolderPath(const BatchEntity& batch, QSettings& defaults);

    // Stops the planning still under way.
    ~ConsolidateSheet() override;

    const std::optional<ConsolidatePlanSummary>& summary() const { return summary_; }

signals:
    // After the sheet has closed.
    void consolidateChosen();
    void reviewFirstChosen();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Reads the batch here, then looks into the library folder on a pool thread; closing the sheet
    // stops it.
    static QCoro::Task<> loadSummary(QPointer<ConsolidateSheet> sheet);
    // The sheet's parts from top to bottom; Tab follows the order they are built in.
    QWidget* buildDestinationBlock();
    void addCounts(QVBoxLayout& layout);
    // The note on the records saved beside the copies and the line that warns about the plan.
    void addNotes(QVBoxLayout& layout);
    // The divider and the row of buttons under it.
    void addButtons(QVBoxLayout& layout);
    void refresh();
    void closeThen(void (ConsolidateSheet::*chosen)());

    std::shared_ptr<BatchEntity> batch_;
    NamingTemplate template_;
    FolderScheme folderScheme_;
    QSettings& defaults_;

    std::optional<ConsolidatePlanSummary> summary_;
    QString destinationPath_;
    bool destinationExists_ = false;
    bool loaded_ = false;
    std::stop_source stopPlanning_;

    QLabel* destination_;
    QWidget* folderNote_;
    QProgressBar* planning_;
    QWidget* counts_;
    QLabel* toCopy_;
    QLabel* collapsed_;
    QLabel* present_;
    QWidget* warningLine_;
    QLabel* warning_;
    QPushButton* cancel_;
    QPushButton* consolidate_;
    QPushButton* consolidateAccepted_;
    QPushButton* reviewFirst_;
};

} // namespace quillbrae
