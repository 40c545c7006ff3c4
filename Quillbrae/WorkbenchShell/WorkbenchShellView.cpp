/*
 * Builds the workbench row of rail, divider and content area, and keeps the content area showing
 * whatever the navigation model has selected. The constructor lays out the row and shows the
 * current selection once. It then connects selectedWorkspaceChanged to showSelection, which
 * replaces the content through makeContent and copies the new content's title to the top-level
 * window. The host builds the papers and Data & Visualize content; the launch view and Files &
 * Media are built here. The destructor deletes the content area's children in its body, which runs
 * before host_ is destroyed.
 */
#include "WorkbenchShell/WorkbenchShellView.h"

#include "Capture/CaptureFileDialogChooser.h"
#include "Capture/FilesMediaWorkspaceView.h"
#include "WorkbenchNavigation/WorkbenchNavigationModel.h"
#include "WorkbenchNavigation/WorkbenchPalette.h"
#include "WorkbenchShell/WorkbenchLaunchView.h"
#include "WorkbenchShell/WorkbenchShellHost.h"
#include "WorkbenchShell/WorkbenchWorkspaceRail.h"

#include <QBoxLayout>
#include <QFrame>

namespace quillbrae {

WorkbenchShellView::WorkbenchShellView(WorkbenchNavigationModel& navigation, DropShelfStore& dropShelfStore,
                                       CaptureRouteReviewModel& routeReview, std::unique_ptr<WorkbenchShellHost> host,
                                       std::shared_ptr<CaptureFileChoosing> fileChooser, QWidget* parent)
    : QWidget(parent), navigation_(navigation), dropShelfStore_(dropShelfStore), routeReview_(routeReview),
      host_(std::move(host)),
      fileChooser_(fileChooser ? std::move(fileChooser) : std::make_shared<CaptureFileDialogChooser>())
{
    setObjectName(QStringLiteral("WorkbenchShellView"));
    setAccessibleName(tr("Talvik Workbench"));
    setAutoFillBackground(true);
    // The window colour is set on a copy of the palette, so the other roles keep what they
    // inherit; autoFillBackground makes the widget paint it.
    QPalette background = palette();
    background.setColor(QPalette::Window, WorkbenchPalette::windowBackground());
    setPalette(background);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    rail_ = new WorkbenchWorkspaceRail(navigation_, [this] { host_->openSettings(); });
    row->addWidget(rail_);
    auto* divider = new QFrame;
    divider->setObjectName(QStringLiteral("shell-divider"));
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Sunken);
    row->addWidget(divider);
    // Replaced contents are removed from this area's layout but stay its children until their
    // deferred deletion, which is why the destructor searches children and not the layout.
    contentArea_ = new QWidget;
    auto* area = new QVBoxLayout(contentArea_);
    area->setContentsMargins(0, 0, 0, 0);
    // Stretch 1 gives all spare width to the content, while the rail and divider keep their own
    // sizes.
    row->addWidget(contentArea_, 1);

    // The content exists from construction, before any change is signalled: here the launch view,
    // or the workspace already selected in the model.
    showSelection();
    connect(&navigation_, &WorkbenchNavigationModel::selectedWorkspaceChanged, this,
            &WorkbenchShellView::showSelection);
}

WorkbenchShellView::~WorkbenchShellView()
{
    // The hosted content, and any replaced one still waiting for its deletion, may use what the host
    // holds: they go first.
    qDeleteAll(contentArea_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
}

void WorkbenchShellView::open(WorkbenchWorkspace workspace)
{
    // Goes through the model rather than building content here, so the model's signal drives
    // showSelection exactly as a rail click does.
    navigation_.open(workspace);
}

void WorkbenchShellView::showSelection()
{
    const std::optional<WorkbenchWorkspace> selected = navigation_.selectedWorkspace();
    // Reselecting the shown workspace while its content lives does nothing. content_ is a
    // QPointer: if the content was destroyed elsewhere it reads null, and a new one is built even
    // for the same selection.
    if (content_ && selected == shownWorkspace_)
        return;
    // A content built for another workspace is never reused: it goes, with all its view state. It
    // may be what asked for the change, so it is deleted once the event loop is back.
    if (content_) {
        contentArea_->layout()->removeWidget(content_);
        content_->hide();
        content_->deleteLater();
    }
    shownWorkspace_ = selected;
    content_ = makeContent(selected);
    contentArea_->layout()->addWidget(content_);
    content_->show();
    showWindowTitle();
}

QWidget* WorkbenchShellView::makeContent(const std::optional<WorkbenchWorkspace>& workspace)
{
    // With no selection the launch view is built, and its cards call open, so they also go through
    // the navigation model.
    if (!workspace)
        return new WorkbenchLaunchView([this](WorkbenchWorkspace chosen) { open(chosen); });
    switch (*workspace) {
    case WorkbenchWorkspace::papers:
        // The host's widget is reparented into contentArea_ by the layout, and from then on it is
        // deleted like any other content.
        return host_->makePapersWorkspace();
    case WorkbenchWorkspace::filesMedia:
        // Files & Media gets the long-lived store, navigation model, review and chooser, so what
        // it shows outside its own view state survives each rebuild.
        return new FilesMediaWorkspaceView(dropShelfStore_, navigation_, routeReview_, fileChooser_);
    case WorkbenchWorkspace::dataVisualize:
        return host_->makeDataVisualizeWorkspace();
    }
    return nullptr;
}

void WorkbenchShellView::showWindowTitle()
{
    // When the shell is its own top-level window it leaves its title alone. Until a content exists
    // there is no title to copy.
    if (window() == this || !content_)
        return;
    const QString title = content_->windowTitle();
    // For example, the papers content has an empty title and gives "Quillbrae", while the Data &
    // Visualize content gives "Data & Visualize".
    window()->setWindowTitle(title.isEmpty() ? QStringLiteral("Quillbrae") : title);
}

void WorkbenchShellView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // In the constructor the shell has no parent yet, so window() is the shell itself and the
    // title is skipped; showing the shell inside its window applies the title then.
    showWindowTitle();
}

} // namespace quillbrae
