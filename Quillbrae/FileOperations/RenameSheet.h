#pragma once

#include "FileOperations/RenameCoordinator.h"

#include <QDialog>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace quillbrae {

class AppSettings;
class BatchEntity;
class StoreContext;

// The window-modal sheet from which the user renames a batch's accepted files in place after the
// naming template of the settings, and undoes the last rename. It opens with what a rename would
// do (counted once it is shown), the template with a sample name and a warning that the original
// files are renamed where they lie. Rename (Return) and Undo Last Rename run on the main thread
// and report in the sheet; Cancel, or Close after a rename (Escape), closes it.
class RenameSheet : public QDialog {
    Q_OBJECT

public:
    // `batch`, `settings`, `context` and `coordinator` must outlive the sheet.
    RenameSheet(std::shared_ptr<BatchEntity> batch, const AppSettings& settings, StoreContext& context,
                RenameCoordinator& coordinator, QWidget* parent = nullptr);

    // Opens the sheet over `parent` with the app's coordinator; it deletes itself when closed.
    static RenameSheet* present(std::shared_ptr<BatchEntity> batch, const AppSettings& settings, StoreContext& context,
                                QWidget* parent);

    void runRename();
    void undoRename();

signals:
    // After a rename whose report has no warning, with the number of files renamed.
    void renameFinished(qint64 renamed);
    // After an undo that restored every file it tried, with the number restored.
    void undoFinished(qint64 restored);

protected:
    void showEvent(QShowEvent* event) override;

private:
    NamingTemplate currentTemplate() const;
    QString sheetTitle() const;
    QString namingSample() const;
    void countRenames();
    // Runs one of the buttons' work with both buttons held, and shows its failure in the sheet.
    void act(const std::function<void()>& action);
    void refresh();

    std::shared_ptr<BatchEntity> batch_;
    const AppSettings& settings_;
    StoreContext& context_;
    RenameCoordinator& coordinator_;

    std::optional<RenameDryRun> dryRun_;
    std::optional<std::int64_t> renamedCount_;
    std::optional<QString> errorMessage_;
    bool isRunning_ = false;
    bool counted_ = false;

    QLabel* title_;
    QProgressBar* counting_;
    QWidget* counts_;
    QLabel* toRename_;
    QLabel* alreadyNamed_;
    QLabel* naming_;
    QLabel* sample_;
    QLabel* notAccepted_;
    QWidget* renamedLine_;
    QLabel* renamed_;
    QWidget* errorLine_;
    QLabel* error_;
    QPushButton* cancel_;
    QPushButton* undo_;
    QPushButton* rename_;
};

} // namespace quillbrae
