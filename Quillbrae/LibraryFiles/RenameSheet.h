#pragma once

// The coordinator comes first: moc fails to parse <concepts> when <compare> (reached through the core's
// headers) came before it, and the coordinator's headers bring <concepts> in first.
#include "LibraryFiles/RenameCoordinator.h"

#include "FileOperations/RenameItem.h"

#include <QDialog>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>

class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace quillbrae {

class AppSettings;
class BatchEntity;
class StoreContext;

// The window-modal sheet from which the user renames a batch's accepted files in place after the
// naming template of the settings, and undoes the last rename. It opens with what a rename would
// do (counted once it is shown), the template with a sample name and a warning that the original
// files are renamed where they lie. Rename (Return) and Undo Last Rename move the files off the
// main thread, show how far they have come and report in the sheet; Cancel, or Close after a
// rename (Escape), closes it, and while files move it stops the run after the file under way
// instead, keeping every rename done so far undoable.
class RenameSheet : public QDialog {
    Q_OBJECT

public:
    // `batch`, `settings`, `context` and `coordinator` must outlive the sheet.
    RenameSheet(std::shared_ptr<BatchEntity> batch, const AppSettings& settings, StoreContext& context,
                RenameCoordinator& coordinator, QWidget* parent = nullptr);

    // Stops counting and any run still under way.
    ~RenameSheet() override;

    // Opens the sheet over `parent` with the app's coordinator; it deletes itself when closed.
    static RenameSheet* present(std::shared_ptr<BatchEntity> batch, const AppSettings& settings, StoreContext& context,
                                QWidget* parent);

    void runRename();
    void undoRename();

    // While a rename or an undo runs, stops it instead of closing.
    void reject() override;

signals:
    // After a rename whose report has no warning, with the number of files renamed.
    void renameFinished(qint64 renamed);
    // After an undo that restored every file it tried, with the number restored.
    void undoFinished(qint64 restored);

protected:
    void showEvent(QShowEvent* event) override;

private:
    enum class Run { rename, undo };

    static QCoro::Task<> count(QPointer<RenameSheet> sheet);
    static QCoro::Task<> run(QPointer<RenameSheet> sheet, Run kind);

    // The sheet's parts from top to bottom; Tab follows the order they are built in.
    void addCounts(QVBoxLayout& layout);
    QWidget* buildNamingBlock();
    QWidget* buildWarning();
    QWidget* buildRunningLine();
    void addOutcomeLines(QVBoxLayout& layout);
    // The divider and the row of buttons under it.
    void addButtons(QVBoxLayout& layout);

    NamingTemplate currentTemplate() const;
    QString sheetTitle() const;
    // The file name the template gives the dry run's sample, or the fixed sample citation until
    // it is counted and when nothing is accepted.
    QString namingSample() const;
    void showProgress(std::int64_t handled, std::int64_t total);
    void refresh();

    std::shared_ptr<BatchEntity> batch_;
    const AppSettings& settings_;
    StoreContext& context_;
    RenameCoordinator& coordinator_;

    std::optional<RenameDryRun> dryRun_;
    std::optional<std::int64_t> renamedCount_;
    std::optional<QString> errorMessage_;
    std::optional<Run> running_;
    bool counted_ = false;
    std::stop_source stopCounting_;
    std::stop_source stopRun_;
    std::int64_t handled_ = 0;
    std::int64_t total_ = 0;

    QLabel* title_;
    QProgressBar* counting_;
    QWidget* counts_;
    QLabel* toRename_;
    QLabel* alreadyNamed_;
    QLabel* naming_;
    QLabel* sample_;
    QLabel* notAccepted_;
    QWidget* runningLine_;
    QProgressBar* runProgress_;
    QLabel* runStatus_;
    QWidget* renamedLine_;
    QLabel* renamed_;
    QWidget* errorLine_;
    QLabel* error_;
    QPushButton* cancel_;
    QPushButton* undo_;
    QPushButton* rename_;
};

} // namespace quillbrae
