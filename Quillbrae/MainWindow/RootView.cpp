/*
 * Lays out the classic window: a sidebar of batches, library modes, research projects and settings
 * beside a detail pane whose screens come from the injected ClassicDetailScreens. Three live store
 * queries feed it: batches newest first, projects oldest first, and the count of documents needing
 * review. Changes to the batch and project queries rebuild the sidebar, and changes to the count
 * update its badge. rows_ pairs each selectable tree item with its SidebarSelection, and
 * selection_ is what setSelection, selectCurrentRow and showDetail keep the tree and the detail
 * pane in step with. Project archiving and deletion save through the store context and report
 * store errors in a message box. On each show the app makes, it may open the welcome sheet and run
 * the local analysis check off the main thread, showing its result in a floating banner.
 */
#include "MainWindow/RootView.h"

#include "Foundation/AppModel.h"
#include "Foundation/AppSettings.h"
#include "Foundation/BatchEntity.h"
#include "Foundation/CommandLineAcceptance.h"
#include "Foundation/DocumentEntity.h"
#include "Foundation/FailureDescription.h"
#include "Foundation/LiveStoreQuery.h"
#include "Foundation/OffMainThread.h"
#include "Foundation/SystemSymbol.h"
#include "MainWindow/ClassicDetailScreens.h"
#include "MainWindow/WelcomeSheet.h"
#include "ResearchEntities/ResearchProject.h"
#include "ResearchEntities/ResearchProjectDeletion.h"
#include "Store/ObjectStoreError.h"
#include "Store/StoreContext.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QShowEvent>
#include <QSplitter>
#include <QTextDocument>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>

namespace quillbrae {
namespace {

// The sidebar's starting width in the splitter.
constexpr int kSidebarWidth = 240;
// Room beside the longest row for the view's own margins between icon, name and count.
constexpr int kSidebarSlack = 24;
// Used both as the banner's padding and as its distance from the top.
constexpr int kBannerMargin = 8;

using Kind = SidebarSelection::Kind;

// A top-level heading row: enabled but not selectable, so it can never become the current
// selection.
QTreeWidgetItem* sectionItem(QTreeWidget* tree, const QString& title)
{
    auto* item = new QTreeWidgetItem(tree, {title});
    item->setFlags(Qt::ItemIsEnabled);
    QFont font = item->font(0);
    font.setBold(true);
    item->setFont(0, font);
    return item;
}

// The symbol in the accent colour, and in the selected text's colour on a selected row, where the
// accent is the row's own background.
QIcon sidebarIcon(SystemSymbol symbol, const QPalette& palette)
{
    // The base icon serves the normal mode. Pixmaps at 16, 24 and 32 pixels are added for the
    // Selected mode so the view has a size close to its own icon size.
    QIcon icon = symbolIcon(symbol, palette.color(QPalette::Highlight));
    for (const int size : {16, 24, 32})
        icon.addPixmap(symbolPixmap(symbol, palette.color(QPalette::HighlightedText), size, 1.0), QIcon::Selected);
    return icon;
}

// A selectable child row under a section; callers pair it with its selection in rows_, which is
// how rowChosen maps a click back to a selection.
QTreeWidgetItem* rowItem(QTreeWidgetItem* parent, const QString& text, SystemSymbol symbol, const QPalette& palette)
{
    auto* item = new QTreeWidgetItem(parent, {text});
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setIcon(0, sidebarIcon(symbol, palette));
    return item;
}

} // namespace

// Takes ownership of the app model and the detail screens, and keeps references to the settings,
// context and local analysis calls, which must outlive the view. The count query watches documents
// whose needsReview is true.
RootView::RootView(AppSettings& settings, StoreContext& context, StoreChangeNotifier& changes,
                   LocalAnalysisCalls& localAnalysis, std::unique_ptr<AppModel> appModel,
                   std::unique_ptr<ClassicDetailScreens> screens, QWidget* parent)
    : QWidget(parent), settings_(settings), context_(context), localAnalysis_(localAnalysis),
      appModel_(std::move(appModel)), screens_(std::move(screens)),
      batches_(std::make_unique<LiveStoreQuery<BatchEntity>>(
          context, changes, [](const BatchEntity& a, const BatchEntity& b) { return a.createdAt() > b.createdAt(); })),
      reviewCount_(std::make_unique<LiveStoreCount<DocumentEntity, bool>>(context, changes, "needsReview", true)),
      projects_(std::make_unique<LiveStoreQuery<ResearchProject>>(
          context, changes,
          [](const ResearchProject& a, const ResearchProject& b) { return a.createdAt() < b.createdAt(); }))
{
    setObjectName(QStringLiteral("RootView"));

    // The panes are made before the splitter that holds them, which keeps the sidebar first in tab
    // order.
    QWidget* sidebarPane = sidebarSection();
    QWidget* detailPane = detailSection();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitSection(sidebarPane, detailPane));
    // The banner is made after the splitter as a child outside any layout, so it sits above the
    // panes at the position placeBanner gives it.
    bannerSection();

    // Only rows listed in rows_ change the selection; rowChosen ignores headings, the empty note,
    // the New Project row and a null current item.
    connect(sidebar_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) { rowChosen(item); });
    connect(sidebar_, &QTreeWidget::customContextMenuRequested, this, &RootView::showProjectMenu);
    // A change to batches or projects rebuilds every row and rechecks the detail pane, since the
    // shown batch or project may have gone; showDetail then falls back to the new-batch screen.
    const auto refreshRows = [this] {
        rebuildSidebar();
        showDetail();
    };
    connect(batches_.get(), &LiveStoreQueryBase::changed, this, refreshRows);
    connect(projects_.get(), &LiveStoreQueryBase::changed, this, refreshRows);
    // A new review count only retitles the badge and recomputes the sidebar width; it does not
    // rebuild the tree.
    connect(reviewCount_.get(), &LiveStoreQueryBase::changed, this, &RootView::updateReviewBadge);
    // If the welcome is completed by any other route, a sheet that is still open is closed.
    connect(&settings_, &AppSettings::hasCompletedWelcomeChanged, this, [this](bool completed) {
        if (completed && welcome_)
            welcome_->accept();
    });
    // The queries are started before the first rebuild and showDetail. With no selection yet, the
    // detail pane opens on the new-batch screen.
    batches_->start();
    reviewCount_->start();
    projects_->start();
    rebuildSidebar();
    showDetail();
}

QWidget* RootView::sidebarSection()
{
    auto* sidebarPane = new QWidget;
    auto* sidebarLayout = new QVBoxLayout(sidebarPane);
    sidebarLayout->setContentsMargins(0, 0, 0, 0);
    sidebarLayout->addLayout(sidebarHeader(*sidebarPane));
    sidebarLayout->addWidget(sidebarTree(*sidebarPane));
    return sidebarPane;
}

QLayout* RootView::sidebarHeader(QWidget& sidebarPane)
{
    auto* header = new QHBoxLayout;
    header->setContentsMargins(8, 6, 6, 0);
    auto* title = new QLabel(QStringLiteral("Quillbrae"), &sidebarPane);
    QFont titleFont = title->font();
    titleFont.setBold(true);
    title->setFont(titleFont);
    auto* newBatch = new QToolButton(&sidebarPane);
    newBatch->setObjectName(QStringLiteral("newBatchButton"));
    newBatch->setText(tr("New Batch"));
    newBatch->setToolTip(tr("Start a new batch"));
    newBatch->setAccessibleName(tr("New Batch"));
    newBatch->setIcon(symbolIcon(SystemSymbol::plus, palette().color(QPalette::ButtonText)));
    newBatch->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The new-batch kind has no sidebar row, so choosing it leaves the tree with no selected row.
    connect(newBatch, &QToolButton::clicked, this, [this] { setSelection(SidebarSelection::of(Kind::newBatch)); });
    header->addWidget(title);
    header->addStretch();
    header->addWidget(newBatch);
    return header;
}

QTreeWidget* RootView::sidebarTree(QWidget& sidebarPane)
{
    sidebar_ = new QTreeWidget(&sidebarPane);
    sidebar_->setObjectName(QStringLiteral("sidebar"));
    sidebar_->setAccessibleName(tr("Sidebar"));
    // Column 0 holds the icon and name and stretches; column 1 is sized to its contents and holds
    // only the review count.
    sidebar_->setColumnCount(2);
    sidebar_->setHeaderHidden(true);
    sidebar_->setRootIsDecorated(false);
    sidebar_->setIndentation(12);
    sidebar_->setFrameShape(QFrame::NoFrame);
    sidebar_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Right-clicks go to showProjectMenu, which acts only on project rows.
    sidebar_->setContextMenuPolicy(Qt::CustomContextMenu);
    sidebar_->header()->setStretchLastSection(false);
    sidebar_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    sidebar_->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    return sidebar_;
}

QWidget* RootView::detailSection()
{
    auto* detailPane = new QWidget;
    // detailLayout_ holds one screen at a time, which showDetail swaps.
    detailLayout_ = new QVBoxLayout(detailPane);
    detailLayout_->setContentsMargins(0, 0, 0, 0);
    return detailPane;
}

QWidget* RootView::splitSection(QWidget* sidebarPane, QWidget* detailPane)
{
    auto* split = new QSplitter(this);
    split->setChildrenCollapsible(false);
    split->addWidget(sidebarPane);
    split->addWidget(detailPane);
    split->setStretchFactor(1, 1);
    // The sizes are weights, so at first the sidebar gets about 240/1240 of the width, for example
    // about 250 pixels of 1280. Later growth goes to the detail pane, the only pane with a stretch
    // factor.
    split->setSizes({kSidebarWidth, 1000});
    return split;
}

void RootView::bannerSection()
{
    // Plain text, so a message is never read as markup; the banner stays hidden until placeBanner
    // has a message.
    banner_ = new QLabel(this);
    banner_->setObjectName(QStringLiteral("local-analysis-acceptance"));
    banner_->setTextFormat(Qt::PlainText);
    banner_->setAlignment(Qt::AlignCenter);
    banner_->hide();
}

RootView::~RootView() = default;

void RootView::rebuildSidebar()
{
    // Signals are blocked while the tree is cleared and refilled, so the current-item changes this
    // causes never reach rowChosen and alter the selection.
    const QSignalBlocker quiet(sidebar_);
    sidebar_->clear();
    // rows_ holds pointers to items that clear() has just deleted, so it is emptied along with the
    // tree.
    rows_.clear();
    const QPalette& colours = palette();

    QTreeWidgetItem* batchSection = sectionItem(sidebar_, tr("Batches"));
    for (const auto& batch : batches_->objects())
        rows_.emplace_back(rowItem(batchSection, batch->name(), SystemSymbol::trayFull, colours),
                           SidebarSelection::batchRow(batch));
    // With no batches, a greyed note at 92% of the font size stands in the section. It cannot be
    // selected and is not in rows_.
    if (batches_->objects().empty()) {
        auto* none = new QTreeWidgetItem(batchSection, {tr("No batches yet")});
        none->setFlags(Qt::ItemIsEnabled);
        none->setForeground(0, palette().color(QPalette::PlaceholderText));
        QFont font = none->font(0);
        font.setPointSizeF(font.pointSizeF() * 0.92);
        none->setFont(0, font);
    }

    QTreeWidgetItem* librarySection = sectionItem(sidebar_, tr("Library"));
    // The Review Queue row is kept in reviewQueueRow_ so that updateReviewBadge can write its
    // count.
    reviewQueueRow_ = rowItem(librarySection, tr("Review Queue"), SystemSymbol::checklist, colours);
    rows_.emplace_back(reviewQueueRow_, SidebarSelection::of(Kind::reviewQueue));
    rows_.emplace_back(rowItem(librarySection, tr("Citations"), SystemSymbol::booksVertical, colours),
                       SidebarSelection::of(Kind::citations));
    rows_.emplace_back(rowItem(librarySection, tr("Consolidated Library"), SystemSymbol::folder, colours),
                       SidebarSelection::of(Kind::consolidatedLibrary));
    rows_.emplace_back(rowItem(librarySection, tr("Exports"), SystemSymbol::squareAndArrowUp, colours),
                       SidebarSelection::of(Kind::exports));

    QTreeWidgetItem* researchSection = sectionItem(sidebar_, tr("Research"));
    for (const auto& project : projects_->objects()) {
        // Archived projects get no row; if one was selected, selectCurrentRow finds no row for it
        // and leaves none selected.
        if (!project->archivedAt())
            rows_.emplace_back(rowItem(researchSection, project->name(), SystemSymbol::chartBarDocHorizontal, colours),
                               SidebarSelection::projectRow(project->id()));
    }
    // The New Project row carries a flat button as its item widget. The row is enabled but not
    // selectable and is not in rows_, so only the button acts.
    auto* newProjectRow = new QTreeWidgetItem(researchSection);
    newProjectRow->setFlags(Qt::ItemIsEnabled);
    auto* newProject = new QPushButton(sidebarIcon(SystemSymbol::plus, colours), tr("New Project"));
    newProject->setObjectName(QStringLiteral("newProjectButton"));
    newProject->setFlat(true);
    newProject->setStyleSheet(QStringLiteral("text-align: left; padding: 2px 4px;"));
    connect(newProject, &QPushButton::clicked, this, &RootView::createProject);
    sidebar_->setItemWidget(newProjectRow, 0, newProject);

    auto* settingsRow = new QTreeWidgetItem(sidebar_, {tr("Settings")});
    settingsRow->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    settingsRow->setIcon(0, sidebarIcon(SystemSymbol::gearshape, colours));
    rows_.emplace_back(settingsRow, SidebarSelection::of(Kind::settings));

    // All sections are opened, as the tree shows no expand arrows for them.
    sidebar_->expandAll();
    updateReviewBadge();
    // The selection is mapped onto the newly made items, which replace the deleted ones.
    selectCurrentRow();
}

void RootView::updateReviewBadge()
{
    // Before the first rebuild there is no Review Queue row to badge.
    if (!reviewQueueRow_)
        return;
    const std::int64_t waiting = reviewCount_->count();
    reviewQueueRow_->setText(1, QString::number(waiting));
    reviewQueueRow_->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    // The count goes into the accessible description as well as column 1, for example "3 documents
    // to review" for a count of 3.
    reviewQueueRow_->setData(0, Qt::AccessibleDescriptionRole,
                             waiting == 1 ? tr("1 document to review")
                                          : tr("%n documents to review", nullptr, int(waiting)));
    // Every row's whole name and the count stay readable however wide the screen beside them asks
    // to be.
    int widest = 0;
    // Each row needs its depth times the indentation, plus the icon width, plus the widths of its
    // name and count. For example, with 16-pixel icons, a project row at depth 1 with indentation
    // 12 and a 100-pixel name needs 12 + 16 + 100 = 128. The widest row, plus both frames and
    // kSidebarSlack, becomes the sidebar's minimum width.
    for (QTreeWidgetItemIterator row(sidebar_); *row; ++row) {
        int depth = 0;
        for (const QTreeWidgetItem* above = (*row)->parent(); above; above = above->parent())
            ++depth;
        const QFontMetrics metrics((*row)->font(0));
        widest =
            std::max(widest,
                     depth * sidebar_->indentation() + sidebar_->iconSize().width()
                         + metrics.horizontalAdvance((*row)->text(0)) + metrics.horizontalAdvance((*row)->text(1)));
    }
    sidebar_->setMinimumWidth(widest + 2 * sidebar_->frameWidth() + kSidebarSlack);
}

void RootView::selectCurrentRow()
{
    // Blocked so that moving the current item here does not loop back through rowChosen.
    const QSignalBlocker quiet(sidebar_);
    // An empty selection_, or a selection with no row (new batch, or a batch or project no longer
    // listed), matches nothing and leaves no row current.
    const auto row =
        std::ranges::find_if(rows_, [this](const auto& r) { return selection_ && r.second == *selection_; });
    if (row == rows_.end()) {
        sidebar_->clearSelection();
        sidebar_->setCurrentItem(nullptr);
        return;
    }
    sidebar_->setCurrentItem(row->first);
}

void RootView::rowChosen(QTreeWidgetItem* item)
{
    const auto row = std::ranges::find_if(rows_, [item](const auto& r) { return r.first == item; });
    if (row != rows_.end())
        setSelection(row->second);
}

void RootView::setSelection(std::optional<SidebarSelection> selection)
{
    // Choosing what is already chosen, including no selection twice, does nothing and emits no
    // selectionChanged.
    if (selection == selection_)
        return;
    selection_ = std::move(selection);
    // The tree is brought in line first, then the pane, and listeners are told last.
    selectCurrentRow();
    showDetail();
    emit selectionChanged();
}

void RootView::showDetail()
{
    // No selection shows the new-batch screen.
    Kind kind = selection_ ? selection_->kind : Kind::newBatch;
    std::shared_ptr<BatchEntity> batch;
    std::shared_ptr<ResearchProject> shownProject;
    if (kind == Kind::batch) {
        const auto& all = batches_->objects();
        // A batch selection whose batch the query no longer lists falls back to the new-batch
        // screen, as does a project that is no longer found.
        const auto found = std::ranges::find_if(all, [this](const auto& b) { return selection_->names(b); });
        if (found != all.end())
            batch = *found;
        else
            kind = Kind::newBatch;
    } else if (kind == Kind::project) {
        shownProject = project(selection_->project);
        if (!shownProject)
            kind = Kind::newBatch;
    }
    // The target pairs the kind with the shown object, type-erased. If the pair is unchanged, the
    // current screen stays in place. A store change that still lists the same batch object
    // therefore does not rebuild its screen.
    std::shared_ptr<const void> object = batch;
    if (shownProject)
        object = shownProject;
    const std::pair<Kind, std::shared_ptr<const void>> target(kind, object);
    if (shownTarget_ == target)
        return;
    shownTarget_ = target;

    // Settings and the library show no one batch or project: made once, they are shown again.
    const auto kept = keptScreens_.find(kind);
    // A kept screen is found by kind and reused; otherwise a new one is made. emplace leaves an
    // entry that is already present untouched.
    QWidget* screen = kept != keptScreens_.end() ? kept->second : makeScreen(kind, batch, shownProject);
    if (keepsScreen(kind))
        keptScreens_.emplace(kind, screen);
    // The old screen leaves the layout. A kept screen is only hidden for later; any other screen
    // is deleted once control returns to the event loop, so a screen whose own callback changed
    // the selection is not deleted while that callback runs.
    if (detail_) {
        detailLayout_->removeWidget(detail_);
        if (std::ranges::any_of(keptScreens_, [this](const auto& entry) { return entry.second == detail_; }))
            detail_->hide();
        else
            detail_->deleteLater();
    }
    detail_ = screen;
    detailLayout_->addWidget(detail_);
    detail_->show();
}

bool RootView::keepsScreen(Kind kind)
{
    switch (kind) {
    case Kind::settings:
    case Kind::reviewQueue:
    case Kind::citations:
    case Kind::consolidatedLibrary:
    case Kind::exports:
        return true;
    case Kind::batch:
    case Kind::project:
    case Kind::newBatch:
        break;
    }
    return false;
}

QWidget* RootView::makeScreen(Kind kind, const std::shared_ptr<BatchEntity>& batch,
                              const std::shared_ptr<ResearchProject>& shownProject)
{
    QWidget* screen = nullptr;
    switch (kind) {
    case Kind::batch:
        // The batch screen starts its catalog lookups only for the batch a scan just made.
        // Clearing justScanned_ right after means reopening that batch later does not look them up
        // again.
        screen = screens_->batchScreen(
            batch, [this] { setSelection(SidebarSelection::of(Kind::reviewQueue)); }, batch == justScanned_);
        justScanned_.reset();
        break;
    case Kind::project:
        screen = screens_->projectScreen(shownProject);
        break;
    case Kind::settings:
        screen = screens_->settingsScreen();
        break;
    case Kind::reviewQueue:
    case Kind::citations:
    case Kind::consolidatedLibrary:
    case Kind::exports:
        screen = screens_->libraryScreen(kind);
        break;
    case Kind::newBatch:
        // After a scan the batch is remembered and selected. If the query does not list it yet,
        // the pane stays on the new-batch screen and justScanned_ waits until a store change lets
        // showDetail find the batch and make its screen.
        screen = screens_->newBatchScreen(*appModel_, [this](std::shared_ptr<BatchEntity> scanned) {
            justScanned_ = scanned;
            setSelection(SidebarSelection::batchRow(scanned));
        });
        break;
    }
    return screen;
}

// Searches every project the query holds by id, archived ones included, and returns nullptr when
// none matches.
std::shared_ptr<ResearchProject> RootView::project(const QUuid& id) const
{
    const auto& all = projects_->objects();
    const auto found = std::ranges::find_if(all, [&id](const auto& p) { return p->id() == id; });
    return found == all.end() ? nullptr : *found;
}

bool RootView::save(const QString& what)
{
    // Returns whether the context saved. On an ObjectStoreError the user sees `what` with the
    // store's reason; any other exception propagates.
    try {
        context_.save();
        return true;
    } catch (const ObjectStoreError& failure) {
        showSaveFailure(what, failure);
        return false;
    }
}

void RootView::showSaveFailure(const QString& what, const ObjectStoreError& failure)
{
    // open() returns at once, so callers carry on, and WA_DeleteOnClose frees the box when it
    // closes.
    auto* box = new QMessageBox(QMessageBox::Warning, tr("Could Not Save"), what, QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("saveFailure"));
    box->setTextFormat(Qt::PlainText);
    // The informative text is read as rich text when it looks like it; the reason may quote a path.
    box->setInformativeText(Qt::convertFromPlainText(localizedDescription(failure), Qt::WhiteSpaceNormal));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void RootView::createProject()
{
    auto created = std::make_shared<ResearchProject>(kUntitledProjectName);
    context_.insert(created);
    // A failed save takes the new project back out of the context: there is no page to open.
    if (save(tr("The new project was not saved.")))
        setSelection(SidebarSelection::projectRow(created->id()));
}

void RootView::archiveProject(const QUuid& id)
{
    const auto archived = project(id);
    if (!archived)
        return;
    // The archive time is recorded in UTC; the project leaves the sidebar on the next rebuild.
    archived->setArchivedAt(QDateTime::currentDateTimeUtc());
    save(tr("“%1” was not archived.").arg(archived->name()));
}

void RootView::confirmDeleteProject(const QUuid& id)
{
    const auto doomed = project(id);
    if (!doomed)
        return;
    // Gathering the project's holdings reads the store and can fail. Such a failure is shown as a
    // failed delete, and no confirmation appears.
    ResearchProjectHoldings holdings;
    try {
        holdings = researchProjectHoldings(*doomed, context_);
    } catch (const ObjectStoreError& failure) {
        showSaveFailure(tr("“%1” was not deleted.").arg(doomed->name()), failure);
        return;
    }
    QMessageBox* box = makeProjectDeletionConfirmation(tr("Delete Project"), *doomed, holdings, this);
    // The delete button is found by name to tell a confirmed delete apart from any other way the
    // box can close.
    auto* remove = box->findChild<QPushButton*>(QStringLiteral("deleteButton"));
    connect(box, &QMessageBox::finished, this, [this, box, remove, id] {
        if (box->clickedButton() != remove)
            return;
        // The project is looked up again by id when the box finishes, as it may have gone while
        // the box was open.
        const auto confirmed = project(id);
        if (!confirmed)
            return;
        const QString name = confirmed->name();
        try {
            removeResearchProject(confirmed, context_);
        } catch (const ObjectStoreError& failure) {
            // A failed removal rolls back the context's pending changes before the error is shown;
            // only a successful removal is saved.
            context_.rollback();
            showSaveFailure(tr("“%1” was not deleted.").arg(name), failure);
            return;
        }
        save(tr("“%1” was not deleted.").arg(name));
    });
    box->open();
}

void RootView::showProjectMenu(const QPoint& position)
{
    // Only project rows offer the menu. A click on empty space gives a null item, which is not in
    // rows_.
    QTreeWidgetItem* item = sidebar_->itemAt(position);
    const auto row = std::ranges::find_if(rows_, [item](const auto& r) { return r.first == item; });
    if (row == rows_.end() || row->second.kind != Kind::project)
        return;
    // The menu keeps the id, not the item, because a rebuild may delete the item while the menu is
    // open.
    const QUuid id = row->second.project;
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("projectMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(tr("Archive"), this, [this, id] { archiveProject(id); });
    menu->addAction(tr("Delete…"), this, [this, id] { confirmDeleteProject(id); });
    // The position is in viewport coordinates, as itemAt expects, so it is mapped from the
    // viewport to the screen.
    menu->popup(sidebar_->viewport()->mapToGlobal(position));
}

void RootView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only shows the app makes, not those from the window system, open the welcome and start the
    // check, which runs again on each such show.
    if (event->spontaneous())
        return;
    presentWelcome();
    runLocalAnalysisAcceptance();
}

void RootView::presentWelcome()
{
    // No sheet opens once the welcome is completed, nor a second one while a sheet is open.
    if (settings_.hasCompletedWelcome() || welcome_)
        return;
    welcome_ = new WelcomeSheet(settings_, this);
    // The sheet deletes itself once finished, whichever way it closes.
    connect(welcome_, &QDialog::finished, welcome_, &QObject::deleteLater);
    welcome_->open();
}

void RootView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The banner is not in a layout, so it is re-centred on each resize.
    placeBanner();
}

void RootView::placeBanner()
{
    // Nothing is shown until the check has produced a message, so resizes before that do nothing.
    if (localAnalysisAcceptance_.isEmpty())
        return;
    banner_->setText(localAnalysisAcceptance_);
    banner_->setAccessibleName(localAnalysisAcceptance_);
    // The first adjustSize fixes the height for the text. The style then rounds the corners to
    // half that height, so a 30-pixel hint gives a radius of 15. The second adjustSize takes in
    // the new padding.
    banner_->adjustSize();
    const QSize size = banner_->sizeHint();
    banner_->setStyleSheet(QStringLiteral("QLabel { background: palette(window); border: 1px solid palette(mid); "
                                          "border-radius: %1px; padding: %2px; }")
                               .arg(size.height() / 2)
                               .arg(kBannerMargin));
    banner_->adjustSize();
    // Centred across the view and kBannerMargin below its top; a 1000-wide view and a 400-wide
    // banner put it at x 300.
    banner_->move((width() - banner_->width()) / 2, kBannerMargin);
    banner_->show();
    // raise keeps the banner above the splitter.
    banner_->raise();
}

QCoro::Task<> RootView::runLocalAnalysisAcceptance()
{
    // The check runs only when the variable is exactly "1"; otherwise the coroutine ends at once.
    if (qgetenv("QUILLBRAE_LOCAL_ANALYSIS_ACCEPTANCE") != "1")
        co_return;
    QPointer<RootView> self(this);
    LocalAnalysisCalls& calls = localAnalysis_;
    // The work captures the calls object rather than the view, so the view is never touched off
    // the main thread.
    auto check = [&calls] { return CommandLineAcceptance::runProfileAndComparison(calls); };
    auto checking = offMainThread(std::move(check));
    const CommandLineAcceptance outcome = co_await checking;
    // The window may have been closed while the service worked.
    if (!self)
        co_return;
    localAnalysisAcceptance_ = outcome.message();
    placeBanner();
    // The message is kept so that later resizes place the banner again, and listeners learn of the
    // outcome.
    emit localAnalysisAcceptanceChanged();
}

} // namespace quillbrae
