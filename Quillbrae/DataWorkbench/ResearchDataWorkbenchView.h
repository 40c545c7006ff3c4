#pragma once

#include "DataWorkbench/ResearchDataWorkbenchModel.h"

#include <QWidget>

#include <memory>

class QLabel;
class QMessageBox;
class QPushButton;

namespace quillbrae {

class DisclosureGroup;
class ResearchProject;
class StoreChangeNotifier;
class StoreContext;
class TabularImportProgressRow;
class TabularImportReviewGroup;

// The data workbench of one research project, as its page shows it: a collapsible group "Study
// data" that gathers, in one column, the project's study text and evidence with the import of a
// table and its review, and below them the project's data. Every control is reached with the
// keyboard; failures are told in one alert titled "Study data".
//
// The view shows its model and keeps no state of its own. Taken off the page (hidden by its page,
// not by the window being minimised), it ends the import in flight.
class ResearchDataWorkbenchView final : public QWidget {
    Q_OBJECT

public:
    // The context and the notifier are the window's and must outlive the view and the runs it
    // starts. Without a `choose` among the services, files are chosen in an open panel over this
    // view.
    ResearchDataWorkbenchView(std::shared_ptr<ResearchProject> project, StoreContext& context,
                              StoreChangeNotifier& changes, ResearchDataWorkbenchModel::Services services = {},
                              QWidget* parent = nullptr);

    ResearchDataWorkbenchModel& model() const { return *model_; }

    DisclosureGroup& group() const { return *group_; }
    QPushButton& importButton() const { return *importButton_; }
    QPushButton& cancelImportButton() const { return *cancelImportButton_; }
    QPushButton& discoverButton() const { return *discoverButton_; }
    // Present while an import runs.
    TabularImportProgressRow& progressRow() const { return *progressRow_; }
    // Present while a preview is under review.
    TabularImportReviewGroup& reviewGroup() const { return *reviewGroup_; }
    // The message alert while it is shown; null otherwise.
    QMessageBox* alert() const { return alert_; }

protected:
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* makeContent();
    QWidget* makeActionRow();
    void showImport();
    void showPreview();
    void showMessage();

    ResearchDataWorkbenchModel* model_;
    DisclosureGroup* group_;
    QPushButton* importButton_ = nullptr;
    QPushButton* cancelImportButton_ = nullptr;
    QPushButton* discoverButton_ = nullptr;
    TabularImportProgressRow* progressRow_ = nullptr;
    TabularImportReviewGroup* reviewGroup_ = nullptr;
    QMessageBox* alert_ = nullptr;
};

} // namespace quillbrae
