/*
 * Runs the Data & Visualize workspace: a sidebar list fed by a live query of research projects,
 * and a detail area that shows either the overview page or a ResearchProjectView. The chosen row
 * is not kept here but in the navigation model's data destination. Selecting a row writes to it,
 * and its change signal, like the query's, leads to showDestination, which selects the matching
 * row and swaps the page. Create, archive and delete write through the store context and save at
 * once; any exception rolls the context back and shows one reused alert.
 */
#include "DataWorkbench/DataVisualizeWorkspaceView.h"

#include "DataWorkbench/DataVisualizeOverview.h"
#include "DataWorkbench/ResearchDataWorkbenchView.h"
#include "Foundation/FailureDescription.h"
#include "Foundation/SystemSymbol.h"
#include "Research/ResearchProjectView.h"
#include "ResearchEntities/ResearchProjectDeletion.h"
#include "Store/StoreContext.h"
#include "Studio/VisualizationStudioSheet.h"
#include "WorkbenchNavigation/WorkbenchNavigationModel.h"
#include "WorkbenchNavigation/WorkspaceStyle.h"

#include <QDateTime>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>

namespace quillbrae {
namespace {

// Every project made here gets this name; rows are matched by project id, never by name, so
// several projects may share it.
const QString kNewProjectName = QStringLiteral("Untitled Data Project");

// What a sidebar row leads to.
enum class RowRole { destination = Qt::UserRole, projectID };
// Stored under RowRole::destination. A section title has no value there and reads as 0, the same
// as overview, so the code tells rows apart by selectability or by checking for the project kind.
enum class RowKind { overview, project };

} // namespace

// The comparator sorts the query by creation time, oldest first, and activeProjects keeps that
// order.
DataVisualizeWorkspaceView::DataVisualizeWorkspaceView(AppSettings& settings, WorkbenchNavigationModel& navigation,
                                                       StoreContext& context, StoreChangeNotifier& changes,
                                                       QWidget* parent)
    : QWidget(parent), settings_(settings), navigation_(navigation), context_(context), changes_(changes),
      projects_(context, changes,
                [](const ResearchProject& left, const ResearchProject& right) {
                    return left.createdAt() < right.createdAt();
                }),
      splitter_(new QSplitter(Qt::Horizontal, this))
{
    setWindowTitle(tr("Data & Visualize"));
    splitter_->setChildrenCollapsible(false);
    // The sidebar is built before the overview exists; showProjects, which needs both, runs only
    // at the end of the constructor.
    splitter_->addWidget(makeSidebar());

    auto* detail = new QWidget(splitter_);
    detail_ = new QVBoxLayout(detail);
    detail_->setContentsMargins(0, 0, 0, 0);
    overview_ = new DataVisualizeOverview([this] { createProject(); }, detail);
    detail_->addWidget(overview_);
    splitter_->addWidget(detail);
    splitter_->setStretchFactor(0, 0);
    splitter_->setStretchFactor(1, 1);
    // These are starting widths only; with the stretch factors above, resizing the window widens
    // the detail and leaves the sidebar as it is.
    splitter_->setSizes({240, 800});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter_);

    connect(&projects_, &LiveStoreQueryBase::changed, this, &DataVisualizeWorkspaceView::showProjects);
    connect(&navigation_, &WorkbenchNavigationModel::dataDestinationChanged, this,
            &DataVisualizeWorkspaceView::showDestination);
    projects_.start();
    // Fills the rows at once, without relying on a change signal from the query.
    showProjects();
}

QWidget* DataVisualizeWorkspaceView::makeSidebar()
{
    // The rows as tall as they are, the button right after them, all of it scrolled as one.
    auto* scroller = new QScrollArea(splitter_);
    scroller->setWidgetResizable(true);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setMinimumWidth(200);
    auto* sidebar = new QWidget;
    sidebar->setBackgroundRole(QPalette::Base);
    sidebar->setAutoFillBackground(true);
    auto* column = new QVBoxLayout(sidebar);
    column->setContentsMargins(0, 4, 0, 8);
    column->setSpacing(4);

    sidebar_ = new QListWidget(sidebar);
    sidebar_->setAccessibleName(tr("Data & Visualize"));
    sidebar_->setSelectionMode(QAbstractItemView::SingleSelection);
    sidebar_->setFrameShape(QFrame::NoFrame);
    sidebar_->setIconSize(QSize(16, 16));
    // The list never scrolls by itself: showProjects fixes its height to its rows, so the outer
    // scroll area scrolls the list and the button together.
    sidebar_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sidebar_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sidebar_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(sidebar_, &QListWidget::itemSelectionChanged, this, &DataVisualizeWorkspaceView::rowsSelected);
    connect(sidebar_, &QListWidget::customContextMenuRequested, this, &DataVisualizeWorkspaceView::showProjectMenu);
    column->addWidget(sidebar_);

    newProject_ = new QPushButton(symbolIcon(SystemSymbol::plus, palette().color(QPalette::ButtonText)),
                                  tr("New Data Project"), sidebar);
    newProject_->setAccessibleName(newProject_->text());
    newProject_->setFlat(true);
    newProject_->setStyleSheet(QStringLiteral("text-align: left; padding: 4px 8px;"));
    connect(newProject_, &QPushButton::clicked, this, &DataVisualizeWorkspaceView::createProject);
    column->addWidget(newProject_, 0, Qt::AlignLeft);
    column->addStretch(1);
    scroller->setWidget(sidebar);
    return scroller;
}

// Keeps the query's sorted order; an archived project stays in the store but drops out of every
// list and lookup in this view.
std::vector<std::shared_ptr<ResearchProject>> DataVisualizeWorkspaceView::activeProjects() const
{
    std::vector<std::shared_ptr<ResearchProject>> active;
    std::ranges::copy_if(projects_.objects(), std::back_inserter(active),
                         [](const auto& project) { return !project->archivedAt().has_value(); });
    return active;
}

// Linear search over the active projects; returns null for an id that is unknown or archived,
// which is how menus and pages turn away archived projects.
std::shared_ptr<ResearchProject> DataVisualizeWorkspaceView::activeProject(const QUuid& id) const
{
    for (const auto& project : activeProjects()) {
        if (project->id() == id)
            return project;
    }
    return nullptr;
}

bool DataVisualizeWorkspaceView::isDestination(const ResearchProject& project) const
{
    return navigation_.dataDestination() == DataVisualizeWorkspaceDestination::project(project.id());
}

// Linear scan; the kind check skips section and overview rows, so null means the project has no
// row.
QListWidgetItem* DataVisualizeWorkspaceView::projectRow(const QUuid& projectID) const
{
    for (int index = 0; index < sidebar_->count(); ++index) {
        QListWidgetItem* item = sidebar_->item(index);
        if (item->data(int(RowRole::destination)).toInt() == int(RowKind::project)
            && item->data(int(RowRole::projectID)).toUuid() == projectID)
            return item;
    }
    return nullptr;
}

void DataVisualizeWorkspaceView::showProjects()
{
    // Clearing and refilling the list can emit itemSelectionChanged; the flag makes rowsSelected
    // ignore it, so the destination is not overwritten.
    showingSelection_ = true;
    sidebar_->clear();
    const QFont sectionFont = textStyleFont(font(), TextStyle::caption, QFont::DemiBold);
    const QBrush sectionColour = foregroundColor(palette(), ForegroundStyle::secondary);
    const auto addSection = [&](const QString& title) {
        auto* section = new QListWidgetItem(title, sidebar_);
        // With no flags the titles are neither selectable nor enabled, so clicks and the keyboard
        // pass over them.
        section->setFlags(Qt::NoItemFlags);
        section->setFont(sectionFont);
        section->setForeground(sectionColour);
    };
    const QColor symbolColour = palette().color(QPalette::Text);
    addSection(tr("Data & Visualize"));
    overviewRow_ =
        new QListWidgetItem(symbolIcon(SystemSymbol::rectangleGrid2x2, symbolColour), tr("Overview"), sidebar_);
    overviewRow_->setData(int(RowRole::destination), int(RowKind::overview));
    addSection(tr("Projects"));
    for (const auto& project : activeProjects()) {
        // The name exactly as it is, an empty one too.
        auto* row = new QListWidgetItem(symbolIcon(SystemSymbol::chartBarDocHorizontal, symbolColour), project->name(),
                                        sidebar_);
        row->setData(int(RowRole::destination), int(RowKind::project));
        row->setData(int(RowRole::projectID), project->id());
    }
    // The list is as tall as its rows.
    int height = 2 * sidebar_->frameWidth();
    for (int index = 0; index < sidebar_->count(); ++index)
        height += sidebar_->sizeHintForRow(index);
    sidebar_->setFixedHeight(height);
    showingSelection_ = false;
    // clear() dropped the selection, so the destination's row is selected again among the new
    // rows.
    showDestination();
}

void DataVisualizeWorkspaceView::showDestination()
{
    const DataVisualizeWorkspaceDestination& destination = navigation_.dataDestination();
    std::shared_ptr<ResearchProject> shown;
    // A project destination counts only while its project is active; otherwise shown stays null,
    // no row is selected and the overview shows.
    if (destination.kind() == DataVisualizeWorkspaceDestination::Kind::project && destination.projectID())
        shown = activeProject(*destination.projectID());

    // The row of the destination, if it has one, is the selected row, drawn in the primary style.
    QListWidgetItem* selected = nullptr;
    if (destination.kind() == DataVisualizeWorkspaceDestination::Kind::overview)
        selected = overviewRow_;
    else if (shown)
        selected = projectRow(shown->id());
    showingSelection_ = true;
    for (int index = 0; index < sidebar_->count(); ++index) {
        QListWidgetItem* item = sidebar_->item(index);
        if (!(item->flags() & Qt::ItemIsSelectable))
            continue;
        item->setSelected(item == selected);
        item->setForeground(
            foregroundColor(palette(), item == selected ? ForegroundStyle::primary : ForegroundStyle::secondary));
    }
    if (selected)
        sidebar_->setCurrentItem(selected, QItemSelectionModel::NoUpdate);
    showingSelection_ = false;

    // The count is refreshed even when the page below stays as it is.
    overview_->setProjectCount(int(activeProjects().size()));
    const std::optional<QUuid> pageProjectID = shown ? std::optional<QUuid>(shown->id()) : std::nullopt;
    // The same project, or the overview both times: the existing page is kept instead of being
    // built again.
    if (pageProjectID == pageProjectID_)
        return;
    if (page_) {
        // The page may hold the control whose action led here: it goes once that is handled.
        detail_->removeWidget(page_);
        page_->hide();
        page_->deleteLater();
        page_ = nullptr;
    }
    pageProjectID_ = pageProjectID;
    if (shown) {
        // These local references let the lambdas below reach the window's objects without
        // capturing this.
        AppSettings& settings = settings_;
        StoreContext& context = context_;
        StoreChangeNotifier& changes = changes_;
        page_ = new ResearchProjectView(
            shown,
            {.context = context,
             .changes = changes,
             .makeDataWorkbench = [&settings, &context, &changes](std::shared_ptr<ResearchProject> project,
                                                                  QWidget* parent) -> QWidget* {
                 return new ResearchDataWorkbenchView(std::move(project), settings, context, changes, {}, parent);
             },
             .openVisualizationStudio = [&context](QWidget* window, std::shared_ptr<ResearchProject> project,
                                                   std::shared_ptr<DatasetVersionEntity> version) -> QDialog* {
                 // The studio is offered only the version it was opened for, with existing left
                 // empty.
                 return VisualizationStudioSheet::open(window, context,
                                                       {.project = std::move(project),
                                                        .version = version,
                                                        .availableVersions = {version},
                                                        .existing = {}});
             },
             .execute = {}},
            detail_->parentWidget());
        detail_->addWidget(page_);
    }
    // The overview and a project page never show together.
    overview_->setVisible(!shown);
}

void DataVisualizeWorkspaceView::rowsSelected()
{
    if (showingSelection_)
        return;
    const QList<QListWidgetItem*> selected = sidebar_->selectedItems();
    if (selected.isEmpty())
        return;
    // Single selection, so the first item is the only one, and only the Overview and project rows
    // can be selected.
    QListWidgetItem* row = selected.first();
    if (row->data(int(RowRole::destination)).toInt() == int(RowKind::overview))
        navigation_.setDataDestination(DataVisualizeWorkspaceDestination::overview());
    else
        navigation_.setDataDestination(
            DataVisualizeWorkspaceDestination::project(row->data(int(RowRole::projectID)).toUuid()));
    // A click that changes nothing (the destination was set already) still draws the rows again.
    showDestination();
}

void DataVisualizeWorkspaceView::createProject()
{
    auto project = std::make_shared<ResearchProject>(kNewProjectName);
    try {
        // Insert and save together: if either throws, failed() rolls the insert back and the
        // destination stays as it was.
        context_.insert(project);
        context_.save();
    } catch (const std::exception& failure) {
        failed(failure);
        return;
    }
    // The new project is opened only after the save succeeded, and the Data & Visualize workspace
    // is selected along with it.
    navigation_.setDataDestination(DataVisualizeWorkspaceDestination::project(project->id()));
    navigation_.setSelectedWorkspace(WorkbenchWorkspace::dataVisualize);
}

void DataVisualizeWorkspaceView::archive(const std::shared_ptr<ResearchProject>& project)
{
    // Read before the change, so the step after the save knows whether the archived project was on
    // screen.
    const bool wasDestination = isDestination(*project);
    try {
        // Setting the time inside the try means a failed save rolls it back along with everything
        // else.
        project->setArchivedAt(QDateTime::currentDateTimeUtc());
        context_.save();
    } catch (const std::exception& failure) {
        failed(failure);
        return;
    }
    // Only a project that was shown sends the destination back to the overview; archiving any
    // other project leaves the current page alone.
    if (wasDestination)
        navigation_.setDataDestination(DataVisualizeWorkspaceDestination::overview());
}

void DataVisualizeWorkspaceView::confirmDelete(const std::shared_ptr<ResearchProject>& project)
{
    // The counts are read before asking, so a store failure stops here with an alert and no
    // dialog.
    ResearchProjectHoldings holdings;
    try {
        holdings = researchProjectHoldings(*project, context_);
    } catch (const std::exception& failure) {
        failed(failure);
        return;
    }
    // Keeps one confirmation at a time: rejecting the old box runs its finished handler, which
    // clears deleteConfirmation_ before the new box takes its place.
    if (deleteConfirmation_)
        deleteConfirmation_->reject();
    QMessageBox* box = makeProjectDeletionConfirmation(tr("Delete Data Project"), *project, holdings, this);
    auto* remove = box->findChild<QPushButton*>(QStringLiteral("deleteButton"));
    connect(box, &QMessageBox::finished, this, [this, box, remove, project] {
        // The comparison keeps a box that finishes late from clearing the pointer to a newer one.
        if (deleteConfirmation_ == box)
            deleteConfirmation_.clear();
        if (box->clickedButton() == remove)
            deleteProject(project);
    });
    deleteConfirmation_ = box;
    // open() shows the box window-modally and returns at once; the answer arrives through
    // finished.
    box->open();
}

void DataVisualizeWorkspaceView::deleteProject(const std::shared_ptr<ResearchProject>& project)
{
    const bool wasDestination = isDestination(*project);
    try {
        // removeResearchProject takes what the project holds along with it, the save makes it
        // permanent, and a throw from either one is rolled back.
        removeResearchProject(project, context_);
        context_.save();
    } catch (const std::exception& failure) {
        failed(failure);
        return;
    }
    if (wasDestination)
        navigation_.setDataDestination(DataVisualizeWorkspaceDestination::overview());
}

// Every failure path in this view ends here, so the context never keeps a half-made change.
void DataVisualizeWorkspaceView::failed(const std::exception& failure)
{
    // A failed save has rolled the context back already; a failure before it has not.
    context_.rollback();
    persistenceError_ = localizedDescription(failure);
    showError();
}

void DataVisualizeWorkspaceView::showError()
{
    // The fallback text applies only if no description was stored.
    const QString message = persistenceError_.value_or(tr("The project store did not accept the change."));
    // While an alert is open, a new failure only replaces its text, so alerts never stack.
    if (errorAlert_) {
        errorAlert_->setText(message);
        return;
    }
    auto* alert = new QMessageBox(QMessageBox::Warning, tr("Couldn’t update the data project"), message,
                                  QMessageBox::NoButton, this);
    alert->setTextFormat(Qt::PlainText);
    alert->setDefaultButton(alert->addButton(tr("OK"), QMessageBox::RejectRole));
    // The alert is deleted on close, and because errorAlert_ is a QPointer it turns null by
    // itself.
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setWindowModality(Qt::WindowModal);
    connect(alert, &QMessageBox::finished, this, [this, alert] {
        // The alert goes once closed; a later failure opens a new one.
        if (errorAlert_ == alert)
            errorAlert_.clear();
        // Makes persistenceError() report none once the alert has been dismissed.
        persistenceError_.reset();
    });
    errorAlert_ = alert;
    alert->open();
}

QMenu* DataVisualizeWorkspaceView::makeProjectMenu(const std::shared_ptr<ResearchProject>& project)
{
    // The menu is parented to this view, and each lambda holds its own shared_ptr, which keeps the
    // project alive as long as the menu exists.
    auto* menu = new QMenu(this);
    connect(menu->addAction(tr("Archive")), &QAction::triggered, this, [this, project] { archive(project); });
    QAction* remove = menu->addAction(tr("Delete…"));
    connect(remove, &QAction::triggered, this, [this, project] { confirmDelete(project); });
    return menu;
}

void DataVisualizeWorkspaceView::showProjectMenu(const QPoint& position)
{
    // The position is in viewport coordinates, the same ones itemAt and visualItemRect use.
    QListWidgetItem* row = sidebar_->itemAt(position);
    if (!row) {
        // The keyboard's menu key: the current row.
        row = sidebar_->currentItem();
    }
    if (!row || row->data(int(RowRole::destination)).toInt() != int(RowKind::project))
        return;
    // Looked up again by id, so a project archived since the rows were drawn gets no menu.
    const auto project = activeProject(row->data(int(RowRole::projectID)).toUuid());
    if (!project)
        return;
    QMenu* menu = makeProjectMenu(project);
    // Deleted once closed, so menus made for each request do not pile up under this view.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // A click inside the row opens the menu at the pointer; the menu key's position may lie
    // elsewhere, so the menu then opens at the row's centre.
    menu->popup(sidebar_->viewport()->mapToGlobal(
        sidebar_->visualItemRect(row).contains(position) ? position : sidebar_->visualItemRect(row).center()));
}

// The QPointer turns null once the alert is deleted, so callers get null after it closes.
QMessageBox* DataVisualizeWorkspaceView::errorAlert() const
{
    return errorAlert_;
}

QMessageBox* DataVisualizeWorkspaceView::deleteConfirmation() const
{
    return deleteConfirmation_;
}

} // namespace quillbrae
