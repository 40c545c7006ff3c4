#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QMessageBox;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace quillbrae {

class AppModel;
class BatchEntity;
class MiddleElidedLabel;
class StoreContext;

// The page that starts a new batch: the source folders to scan (chosen in a panel or dropped on
// the page), the library folder that consolidation will copy into, and the scan. It keeps nothing
// of its own: everything it shows and does goes through the window's AppModel, so the folders stay
// listed after a scan and when the user comes back. A scan that produced a batch hands it to
// `onScanned` as soon as its files are read and saved, also when the page is gone by then; the
// batch's catalog lookups are the batch screen's to run. While a scan runs the page offers to
// cancel it.
class BatchSetupView : public QWidget {
    Q_OBJECT

public:
    // The model and the context must outlive the page and the scans it starts.
    BatchSetupView(AppModel& model, StoreContext& context, std::function<void(std::shared_ptr<BatchEntity>)> onScanned,
                   QWidget* parent = nullptr);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QWidget* makeSourcesSection();
    QWidget* makeLibrarySection();
    QWidget* makeScanSection();
    void showSources();
    void showLibrary();
    void showScan();
    void showAlert();
    void scan();

    AppModel& model_;
    StoreContext& context_;
    std::function<void(std::shared_ptr<BatchEntity>)> onScanned_;

    QLabel* noFolders_ = nullptr;
    QVBoxLayout* folderRows_ = nullptr;
    MiddleElidedLabel* libraryPath_ = nullptr;
    QLabel* libraryFooter_ = nullptr;
    QPushButton* scanFolders_ = nullptr;
    QWidget* progress_ = nullptr;
    QLabel* progressText_ = nullptr;
    QPointer<QMessageBox> alert_;
};

} // namespace quillbrae
