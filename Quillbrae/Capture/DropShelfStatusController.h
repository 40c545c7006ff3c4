#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>

namespace quillbrae {

class DropShelfStore;
class WorkbenchNavigationModel;

// The drop shelf's side of the desktop's status area, without its widgets: it holds the store that
// receives captures and the navigation model that opens a batch's route review. The application
// creates one for the life of the process, with nothing installed yet. Main thread only.
class DropShelfStatusController : public QObject {
    Q_OBJECT

public:
    explicit DropShelfStatusController(QObject* parent = nullptr);

    // Called each time a main window appears; every call replaces the store and navigation model
    // held. Both must outlive the controller or be installed again.
    void install(DropShelfStore& store, WorkbenchNavigationModel& navigation);

    DropShelfStore* store() const { return store_; }
    WorkbenchNavigationModel* navigation() const { return navigation_; }

    // Captures what was dropped on the shelf: the file, http and https URLs, in their order, as a
    // drop. Nothing happens when none remains or no store is held.
    void handleDrop(const QList<QUrl>& urls);

    // Points the navigation model at the route review of the store's current batch and selects
    // Files & Media. False, with nothing changed, when no store or no batch is there.
    bool openWorkbench();

private:
    QPointer<DropShelfStore> store_;
    QPointer<WorkbenchNavigationModel> navigation_;
};

} // namespace quillbrae
