/*
 * Builds and refreshes the page of one research project: an editable name, an Analyze/Cancel
 * button, an actions menu, summary tiles, an optional data workbench, the citation table and the
 * latest citation analysis. Everything below the header lives in two holder layouts, which rebuild
 * empties and refills from the store each time. Controller signals and store change notifications
 * go through scheduleRebuild, which folds a burst of them into one rebuild on the next event loop
 * turn. The result selection and the disclosure states must outlast a rebuild, so they are kept in
 * members; buttons inside the sections call back into the view, which then rebuilds.
 */
#include "Research/ResearchProjectView.h"

#include "Foundation/FailureDescription.h"
#include "Research/AnalysisRunEnding.h"
#include "Research/ResearchProjectOverview.h"
#include "ResearchEntities/ProjectCitationScope.h"
#include "Store/StoreChangeNotifier.h"
#include "Store/StoreContext.h"

#include <QDialog>
#include <QFont>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <exception>

namespace quillbrae {

namespace {

// Plain text, so project and document data is never read as rich text; the placeholder role draws
// it in the palette's dimmer colour.
QLabel* secondaryLabel(const QString& text)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

QLabel* plainLabel(const QString& text)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Scales the widget's current size, so 1.3 on a 10 pt font gives 13 pt; a factor of 1.0 only sets
// the weight.
void setPointSizeFactor(QWidget& widget, double factor, bool bold)
{
    QFont font = widget.font();
    font.setPointSizeF(font.pointSizeF() * factor);
    font.setBold(bold);
    widget.setFont(font);
}

// Empties a layout of the sections built last time. The control whose press started the rebuild
// may be among them, still in its signal, so they leave the page now and are deleted later.
void clear(QVBoxLayout& layout)
{
    // takeAt(0) hands each item to this loop, which must free it; the loop ends when takeAt
    // returns null on an empty layout.
    while (QLayoutItem* item = layout.takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        // This frees only the layout item; the widget it held is left to deleteLater.
        delete item;
    }
}

// "completed" reads Completed, "needs review" Needs Review.
QString capitalizedWords(const QString& text)
{
    // Splitting on single spaces keeps the empty words from doubled spaces, so the spacing
    // survives the join.
    QStringList words = text.split(u' ');
    for (QString& word : words)
        if (!word.isEmpty())
            word = word.left(1).toUpper() + word.mid(1).toLower();
    return words.join(u' ');
}

QString dateTimeText(const QDateTime& date)
{
    // Stored times are shown in local time, in the locale's short format.
    return QLocale().toString(date.toLocalTime(), QLocale::ShortFormat);
}

QString identifiersText(const DocumentEntity& document)
{
    QStringList present;
    // The order is DOI, arXiv, PMID, ISBN, and unset ones are skipped, so a DOI and an ISBN come
    // out joined by a comma and a space.
    for (const auto* value :
         {&document.extractedDOI(), &document.extractedArxiv(), &document.extractedPMID(), &document.extractedISBN()})
        if (*value)
            present.push_back(**value);
    const QString joined = present.join(QStringLiteral(", "));
    // An empty join, from no identifiers or only empty ones, shows Missing.
    return joined.isEmpty() ? ResearchProjectView::tr("Missing") : joined;
}

// A horizontally scrolling row is as tall as its content and its scroll bar.
void fitHeightToStrip(QScrollArea& area, QWidget& strip)
{
    // Both callers turn the vertical bar off, so the height must hold the strip's whole size hint
    // plus room for the horizontal bar.
    area.setFixedHeight(strip.sizeHint().height() + area.horizontalScrollBar()->sizeHint().height());
}

// A content-unavailable placeholder: a title and a description, centred.
QWidget* placeholder(const QString& title, const QString& description, const QString& accessibleName)
{
    auto* box = new QWidget;
    box->setAccessibleName(accessibleName);
    auto* layout = new QVBoxLayout(box);
    auto* icon = new QLabel;
    icon->setPixmap(QIcon::fromTheme(QStringLiteral("dialog-warning")).pixmap(32));
    icon->setAlignment(Qt::AlignCenter);
    auto* heading = plainLabel(title);
    heading->setAlignment(Qt::AlignCenter);
    setPointSizeFactor(*heading, 1.3, true);
    auto* text = secondaryLabel(description);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    layout->addWidget(icon);
    layout->addWidget(heading);
    layout->addWidget(text);
    return box;
}

} // namespace

ResearchProjectView::ResearchProjectView(std::shared_ptr<ResearchProject> project, ResearchProjectViewServices services,
                                         QWidget* parent)
    : QWidget(parent), project_(std::move(project)), services_(std::move(services)), analysis_(services_.execute)
{
    setWindowTitle(project_->name());
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    // With the bar always on, the page's width stays the same whether or not rebuilt content
    // overflows.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    outer->addWidget(scroll);
    auto* page = new QWidget;
    scroll->setWidget(page);
    auto* column = new QVBoxLayout(page);
    column->setSpacing(16);

    auto* header = new QHBoxLayout;
    nameField_ = new QLineEdit(project_->name());
    nameField_->setPlaceholderText(tr("Project name"));
    nameField_->setAccessibleName(tr("Project name"));
    nameField_->setFrame(false);
    setPointSizeFactor(*nameField_, 1.6, true);
    // textEdited fires only on user edits. The name goes into the project and the window title on
    // each keystroke, but is saved only by commitProjectName on Return or by a later save.
    connect(nameField_, &QLineEdit::textEdited, this, [this](const QString& name) {
        project_->setName(name);
        setWindowTitle(name);
    });
    connect(nameField_, &QLineEdit::returnPressed, this, &ResearchProjectView::commitProjectName);
    header->addWidget(nameField_, 1);
    analyzeButton_ = new QPushButton;
    // One button both starts and cancels; rebuild sets its text, icon and shortcut to match.
    connect(analyzeButton_, &QPushButton::clicked, this, [this] {
        if (analysis_.running())
            analysis_.cancel();
        else
            runAnalysis();
    });
    header->addWidget(analyzeButton_);
    actionsButton_ = new QToolButton;
    actionsButton_->setText(tr("Project Actions"));
    actionsButton_->setAccessibleName(tr("Project Actions"));
    actionsButton_->setPopupMode(QToolButton::InstantPopup);
    // Parented to the button, the menu is deleted with it.
    auto* menu = new QMenu(actionsButton_);
    menu->addAction(tr("Add All Accepted Citations"), this, &ResearchProjectView::addAllAcceptedCitations);
    actionsButton_->setMenu(menu);
    header->addWidget(actionsButton_);
    column->addLayout(header);

    // Only rebuild fills the summary and section holders; the header above them is built once.
    summaryHolder_ = new QVBoxLayout;
    column->addLayout(summaryHolder_);
    // The workbench is optional and sits between the two holders, outside both, so rebuilds leave
    // it alone.
    if (services_.makeDataWorkbench) {
        workbench_ = services_.makeDataWorkbench(project_, page);
        column->addWidget(workbench_);
    }
    sectionsHolder_ = new QVBoxLayout;
    sectionsHolder_->setSpacing(16);
    column->addLayout(sectionsHolder_);
    column->addStretch();

    // Progress can arrive many times in one turn; scheduleRebuild turns a burst into a single
    // rebuild.
    connect(&analysis_, &ResearchAnalysisController::runningChanged, this, &ResearchProjectView::scheduleRebuild);
    connect(&analysis_, &ResearchAnalysisController::progressChanged, this, &ResearchProjectView::scheduleRebuild);
    // A save the analysis made on its own failed and was undone: the user would otherwise not
    // learn that the run's progress or its end were not kept.
    connect(&analysis_, &ResearchAnalysisController::storeFailed, this, &ResearchProjectView::showError);
    connect(&services_.changes, &StoreChangeNotifier::entitiesChanged, this, &ResearchProjectView::scheduleRebuild);
    // The first build is synchronous, so the page has content before it is shown.
    rebuild();
}

ResearchProjectView::~ResearchProjectView() = default;

void ResearchProjectView::setResultSelection(std::optional<ResearchResultModel::Selection> selection)
{
    // The selection is a member, so it survives the rebuild that every filter button press causes.
    resultSelection_ = std::move(selection);
    rebuild();
}

QString ResearchProjectView::selectionTitle(const ResearchResultModel::Selection& selection)
{
    // Distribution{"authors", "Ada"} reads authors: Ada, Missing{"year"} reads Missing year, and
    // any other selection gets the duplicates title.
    if (const auto* distribution = std::get_if<ResearchResultModel::Distribution>(&selection))
        return distribution->field + QStringLiteral(": ") + distribution->value;
    if (const auto* missing = std::get_if<ResearchResultModel::Missing>(&selection))
        return tr("Missing %1").arg(missing->field);
    return tr("Duplicate citations");
}

QString ResearchProjectView::percentText(double fraction)
{
    // Truncates rather than rounds: 0.999 reads 99 percent and 1.0 reads 100 percent.
    return tr("%1 percent").arg(static_cast<long long>(std::trunc(fraction * 100)));
}

void ResearchProjectView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // After one turn of the event loop, so that the page is on screen first.
    QTimer::singleShot(0, this, [this] {
        analysis_.recoverInterruptedRuns(*project_, services_.context);
        rebuild();
    });
}

void ResearchProjectView::scheduleRebuild()
{
    // At most one rebuild is queued at a time. The flag is cleared before rebuild runs, so changes
    // made during it can queue another.
    if (rebuildScheduled_)
        return;
    rebuildScheduled_ = true;
    QTimer::singleShot(0, this, [this] {
        rebuildScheduled_ = false;
        rebuild();
    });
}

std::vector<std::shared_ptr<DocumentEntity>> ResearchProjectView::acceptedScope()
{
    try {
        return acceptedDocuments(*project_, services_.context);
    } catch (const std::exception&) {
        // An unreadable scope shows as an empty one; the placeholder says there is nothing to show.
        return {};
    }
}

void ResearchProjectView::commitProjectName()
{
    // The update time is set before the save, so it is written together with the name.
    project_->setUpdatedAt(QDateTime::currentDateTimeUtc());
    try {
        services_.context.save();
    } catch (const std::exception&) {
        // The name stays in the context and is saved with the next change that succeeds.
    }
}

void ResearchProjectView::runAnalysis()
{
    // A failure to start is reported, and the page is rebuilt either way, so the button shows the
    // controller's state.
    try {
        analysis_.analyze(project_, services_.context);
    } catch (const ResearchAnalysisError& error) {
        // ResearchAnalysisError is caught first, so its own description is shown. The description
        // is a string_view that need not end in a null, so its size is passed explicitly.
        const std::string_view description = error.description();
        showError(QString::fromUtf8(description.data(), qsizetype(description.size())));
    } catch (const std::exception& error) {
        showError(localizedDescription(error));
    }
    rebuild();
}

void ResearchProjectView::addAllAcceptedCitations()
{
    try {
        // Every document in the store is handed to addAcceptedDocuments together with this
        // project.
        addAcceptedDocuments(services_.context.fetchAll<DocumentEntity>(), *project_, services_.context);
    } catch (const std::exception& error) {
        showError(localizedDescription(error));
    }
    rebuild();
}

void ResearchProjectView::removeFromProject(const QUuid& documentID)
{
    try {
        removeDocument(documentID, *project_, services_.context);
    } catch (const std::exception&) {
        // The row stays in the table, which shows that nothing was removed.
    }
    // This runs inside the clicked signal of the row's own remove button; the rebuild is queued
    // for the next turn.
    scheduleRebuild();
}

void ResearchProjectView::showError(const QString& message)
{
    // Only one alert is open at a time: an earlier one is closed before the new one takes its
    // place.
    if (alert_)
        alert_->done(QMessageBox::Ok);
    alert_ = new QMessageBox(QMessageBox::Warning, tr("Research Workbench"), message, QMessageBox::Ok, this);
    alert_->setTextFormat(Qt::PlainText);
    // The box deletes itself when closed, so alert_ is only a reference, which the finished
    // handler below clears.
    alert_->setAttribute(Qt::WA_DeleteOnClose);
    auto* shown = alert_;
    connect(shown, &QMessageBox::finished, this, [this, shown] {
        // A finished signal from a box that has already been replaced must not clear the pointer
        // to the newer one.
        if (alert_ == shown)
            alert_ = nullptr;
    });
    // open() shows the box window-modal and returns at once, without a nested event loop.
    alert_->open();
}

void ResearchProjectView::openStudio(std::shared_ptr<DatasetVersionEntity> version)
{
    // Held while the studio dialog is open and reset when the dialog finishes.
    visualizationVersion_ = version;
    QDialog* sheet = services_.openVisualizationStudio(window(), project_, std::move(version));
    // The connection's context is this view, so a view destroyed first gets no call.
    connect(sheet, &QDialog::finished, this, [this] { visualizationVersion_.reset(); });
}

void ResearchProjectView::rebuild()
{
    // Guards against calls made before the constructor has created the holders.
    if (!summaryHolder_)
        return;
    const bool running = analysis_.running();
    analyzeButton_->setText(running ? tr("Cancel") : tr("Analyze Citations"));
    analyzeButton_->setIcon(running ? QIcon() : QIcon::fromTheme(QStringLiteral("view-statistics")));
    // The shortcut is removed while running, so Ctrl+Shift+R only ever starts an analysis and
    // never cancels one.
    analyzeButton_->setShortcut(running ? QKeySequence() : QKeySequence(tr("Ctrl+Shift+R")));
    const auto scope = acceptedScope();
    // Enabled while running, so Cancel works even with an empty scope; otherwise the button needs
    // at least one accepted citation.
    analyzeButton_->setEnabled(running || !scope.empty());

    clear(*summaryHolder_);
    summaryHolder_->addWidget(makeSummary());

    // Cleared first because the old table is about to be deleted; addCitationSection sets it again
    // only when the scope has documents.
    table_ = nullptr;
    clear(*sectionsHolder_);
    addCitationSection(*sectionsHolder_, scope);
    // The live bar needs both a running analysis and a progress event from the controller.
    if (running && analysis_.progress())
        sectionsHolder_->addWidget(makeLiveBar());
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    sectionsHolder_->addWidget(divider);
    sectionsHolder_->addWidget(makeAnalysisSection());
}

QWidget* ResearchProjectView::makeSummary()
{
    std::optional<ResearchProjectOverview> overview;
    try {
        // Any std::exception from the overview turns the whole summary into one error label.
        overview.emplace(*project_, services_.context);
    } catch (const std::exception&) {
        auto* error = secondaryLabel(tr("Project summary could not be loaded. Try reopening the project."));
        error->setAccessibleName(tr("Project summary error"));
        return error;
    }
    struct Tile {
        QString title;
        std::size_t value;
        bool shown;
    };
    // Running and Needs attention appear only when nonzero, and the grid positions count only the
    // tiles that are shown.
    const Tile tiles[] = {
        {tr("Citations"), overview->citationCount, true},
        {tr("Study items"), overview->studyCandidateCount, true},
        {tr("Datasets"), overview->datasetCount, true},
        {tr("Analyses"), overview->analysisCount, true},
        {tr("Visualizations"), overview->visualizationCount, true},
        {tr("Running"), overview->runningAnalysisCount, overview->runningAnalysisCount > 0},
        {tr("Needs attention"), overview->failedAnalysisCount, overview->failedAnalysisCount > 0},
    };
    auto* grid = new QWidget;
    grid->setAccessibleName(tr("Project summary"));
    auto* layout = new QGridLayout(grid);
    layout->setSpacing(8);
    int index = 0;
    for (const Tile& tile : tiles) {
        if (!tile.shown)
            continue;
        auto* box = new QFrame;
        box->setFrameShape(QFrame::StyledPanel);
        box->setMinimumSize(128, 44);
        box->setAccessibleName(tile.title);
        box->setAccessibleDescription(QString::number(tile.value));
        auto* lines = new QVBoxLayout(box);
        lines->setContentsMargins(8, 8, 8, 8);
        auto* value = plainLabel(QString::number(tile.value));
        setPointSizeFactor(*value, 1.3, true);
        lines->addWidget(value);
        lines->addWidget(secondaryLabel(tile.title));
        // Four tiles per row: the sixth shown tile, index 5, goes to row 1, column 1.
        layout->addWidget(box, index / 4, index % 4);
        ++index;
    }
    return grid;
}

void ResearchProjectView::addCitationSection(QVBoxLayout& column,
                                             const std::vector<std::shared_ptr<DocumentEntity>>& scope)
{
    // With no scope there is no table and no filter bar, even if a selection is still set.
    if (scope.empty()) {
        column.addWidget(placeholder(tr("No accepted citations"),
                                     tr("Add accepted citations from the library, or use Add All Accepted."),
                                     tr("No accepted citations")));
        return;
    }
    if (resultSelection_)
        column.addWidget(makeFilterBar());
    std::vector<std::shared_ptr<AnalysisRunEntity>> runs;
    try {
        // Runs are fetched in store order; the order of the result is whatever profileRuns
        // returns.
        runs = profileRuns(*project_, services_.context.fetchAll<AnalysisRunEntity>());
    } catch (const std::exception&) {
        // Without readable runs there is no result to narrow by: the table shows the whole scope.
    }
    // drillDownDocuments filters through the first of these runs only. It returns the scope whole
    // when nothing is selected or no result can be read.
    table_ = makeTable(drillDownDocuments(scope, runs, resultSelection_));
    column.addWidget(table_);
}

QWidget* ResearchProjectView::makeFilterBar()
{
    auto* bar = new QWidget;
    bar->setAccessibleName(tr("Citation filter"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    auto* back = new QPushButton(QIcon::fromTheme(QStringLiteral("go-previous")), tr("Analysis Summary"));
    // Escape and both buttons clear the selection, which rebuilds the page unfiltered.
    back->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(back, &QPushButton::clicked, this, [this] { setResultSelection(std::nullopt); });
    row->addWidget(back);
    row->addWidget(secondaryLabel(QStringLiteral("/")));
    auto* title = plainLabel(selectionTitle(*resultSelection_));
    title->setAccessibleName(tr("Filter"));
    row->addWidget(title);
    row->addStretch();
    auto* clearButton = new QPushButton(tr("Clear Filter"));
    connect(clearButton, &QPushButton::clicked, this, [this] { setResultSelection(std::nullopt); });
    row->addWidget(clearButton);
    return bar;
}

QTableWidget* ResearchProjectView::makeTable(const std::vector<std::shared_ptr<DocumentEntity>>& documents)
{
    // Five text columns, plus a sixth with an empty header for each row's remove button.
    auto* table = new QTableWidget(int(documents.size()), 6);
    table->setAccessibleName(tr("Project citations"));
    table->setHorizontalHeaderLabels(
        {tr("Citation"), tr("Authors"), tr("Year"), tr("Venue"), tr("Identifiers"), QString()});
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Sorting stays off, so the rows keep the order in which drillDownDocuments returned the
    // documents.
    table->setSortingEnabled(false);
    table->setMinimumHeight(220);
    table->setMaximumHeight(340);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    // Unset metadata reads Missing; an unset title reads Untitled.
    const auto orMissing = [](const std::optional<QString>& value) { return value ? *value : tr("Missing"); };
    for (int row = 0; row < int(documents.size()); ++row) {
        const DocumentEntity& document = *documents[row];
        const QString cells[] = {document.extractedTitle().value_or(tr("Untitled")),
                                 orMissing(document.extractedAuthor()), orMissing(document.extractedYear()),
                                 orMissing(document.extractedContainer()), identifiersText(document)};
        for (int column = 0; column < 5; ++column)
            table->setItem(row, column, new QTableWidgetItem(cells[column]));
        auto* remove = new QToolButton;
        remove->setIcon(QIcon::fromTheme(QStringLiteral("list-remove")));
        remove->setText(tr("Remove"));
        remove->setAccessibleName(tr("Remove"));
        remove->setToolTip(tr("Remove from project"));
        // The lambda captures the document's id by value, so the button holds no reference to the
        // document itself.
        connect(remove, &QToolButton::clicked, this, [this, id = document.id()] { removeFromProject(id); });
        table->setCellWidget(row, 5, remove);
    }
    return table;
}

QWidget* ResearchProjectView::makeLiveBar()
{
    const TalvikProgressEvent& event = *analysis_.progress();
    auto* box = new QWidget;
    auto* lines = new QVBoxLayout(box);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->addWidget(plainLabel(QString::fromStdString(event.message)));
    auto* bar = new QProgressBar;
    // A range of 0 to 1000 shows tenths of a percent: a fraction of 0.4567 truncates to 456.
    bar->setRange(0, 1000);
    bar->setValue(static_cast<int>(std::trunc(event.fraction * 1000)));
    bar->setTextVisible(false);
    bar->setAccessibleName(QString::fromStdString(event.message));
    // The bar's text is hidden; screen readers get the message as its name and the whole percent
    // as its description.
    bar->setAccessibleDescription(percentText(event.fraction));
    bar->setObjectName(QStringLiteral("liveProgress"));
    lines->addWidget(bar);
    return box;
}

QWidget* ResearchProjectView::makeAnalysisSection()
{
    auto* section = new QWidget;
    section->setAccessibleName(tr("Analysis"));
    auto* lines = new QVBoxLayout(section);
    lines->setContentsMargins(0, 0, 0, 0);
    std::vector<std::shared_ptr<AnalysisRunEntity>> runs;
    try {
        auto all = services_.context.fetchAll<AnalysisRunEntity>();
        // Newest first by creation time; a stable sort keeps store order among runs created at the
        // same moment.
        std::ranges::stable_sort(
            all, [](const auto& left, const auto& right) { return left->createdAt() > right->createdAt(); });
        runs = profileRuns(*project_, std::move(all));
    } catch (const std::exception& error) {
        // A fetch error leaves the section with only its message and no latest run.
        lines->addWidget(secondaryLabel(localizedDescription(error)));
        return section;
    }
    if (runs.empty()) {
        lines->addWidget(secondaryLabel(
            tr("Run an analysis to see completeness, distributions, duplicates, alerts, and metadata details.")));
        return section;
    }
    // The front run, the newest after the sort above, drives the header, the progress bar and the
    // result.
    const AnalysisRunEntity& latest = *runs.front();
    lines->addWidget(makeLatestHeader(latest));
    if (latest.status() == AnalysisRunStatus::running || latest.status() == AnalysisRunStatus::pending) {
        auto* bar = new QProgressBar;
        bar->setRange(0, 1000);
        // Stored progress is clamped before scaling, so 1.3 shows as 1000 and -0.2 as 0.
        bar->setValue(static_cast<int>(std::trunc(std::clamp(latest.progress(), 0.0, 1.0) * 1000)));
        bar->setFormat(tr("Analysis running"));
        bar->setAccessibleName(tr("Analysis running"));
        bar->setAccessibleDescription(percentText(latest.progress()));
        bar->setObjectName(QStringLiteral("runProgress"));
        lines->addWidget(bar);
    }
    std::optional<ResearchResultModel> result;
    // The result is parsed from a view of the returned bytes, which data keeps alive for the whole
    // parse.
    if (const auto data = latest.resultData()) {
        try {
            result.emplace(std::string_view(data->constData(), std::size_t(data->size())));
        } catch (const std::exception&) {
            // A result that cannot be read counts as none.
        }
    }
    // A run with no readable result that is neither failed nor cancelled adds nothing after its
    // header.
    if (result) {
        lines->addWidget(makeResultBlock(latest, *result));
    } else if (latest.status() == AnalysisRunStatus::failed || latest.status() == AnalysisRunStatus::cancelled) {
        const bool cancelled = latest.status() == AnalysisRunStatus::cancelled;
        lines->addWidget(placeholder(cancelled ? tr("Analysis cancelled") : tr("Analysis failed"),
                                     failureSentence(latest), tr("Analysis failure")));
    }
    // The runs from the second on go into a disclosure list; with three runs its title reads
    // Previous analyses (2).
    if (runs.size() >= 2) {
        auto* earlier = new QWidget;
        auto* rows = new QVBoxLayout(earlier);
        for (std::size_t index = 1; index < runs.size(); ++index) {
            const AnalysisRunEntity& run = *runs[index];
            auto* row = new QHBoxLayout;
            row->addWidget(plainLabel(dateTimeText(run.createdAt())));
            row->addWidget(secondaryLabel(capitalizedWords(run.status())));
            row->addStretch();
            // A run without an engine name shows No result.
            row->addWidget(plainLabel(run.engineName().value_or(tr("No result"))));
            rows->addLayout(row);
        }
        lines->addWidget(makeDisclosure(tr("Previous analyses (%1)").arg(runs.size() - 1), earlier, previousExpanded_));
    }
    return section;
}

QWidget* ResearchProjectView::makeLatestHeader(const AnalysisRunEntity& run)
{
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    auto* title = plainLabel(tr("Latest Analysis"));
    setPointSizeFactor(*title, 1.4, true);
    row->addWidget(title);
    auto* status = secondaryLabel(capitalizedWords(run.status()));
    status->setAccessibleName(tr("Analysis status"));
    status->setAccessibleDescription(run.status());
    row->addWidget(status);
    bool stale = false;
    // Runs without a dataset version are never marked stale.
    if (run.datasetVersion()) {
        try {
            stale = isStale(*run.datasetVersion(), *project_, services_.context);
        } catch (const std::exception&) {
            // A scope that cannot be read gives no reason to call the version out of date.
        }
    }
    if (stale) {
        auto* mark = plainLabel(tr("Stale"));
        mark->setStyleSheet(QStringLiteral("color: orange"));
        mark->setAccessibleName(tr("Stale"));
        row->addWidget(mark);
    }
    row->addStretch();
    // Retry is offered for a failed, cancelled or stale run and starts a fresh analysis through
    // runAnalysis.
    if (run.status() == AnalysisRunStatus::failed || run.status() == AnalysisRunStatus::cancelled || stale) {
        auto* retry = new QPushButton(QIcon::fromTheme(QStringLiteral("view-refresh")), tr("Retry"));
        connect(retry, &QPushButton::clicked, this, &ResearchProjectView::runAnalysis);
        row->addWidget(retry);
    }
    bool visualizable = false;
    try {
        visualizable = ResearchResultModel::isCitationRunVisualizable(run, *project_, services_.context);
    } catch (const std::exception&) {
        // What cannot be checked is not offered.
    }
    if (visualizable && run.datasetVersion()) {
        auto* visualize = new QPushButton(tr("Visualize Research Body"));
        visualize->setAccessibleDescription(
            tr("Opens reviewed visualization recipes for this completed accepted citation scope"));
        connect(visualize, &QPushButton::clicked, this,
                [this, version = run.datasetVersion()] { openStudio(version); });
        row->addWidget(visualize);
    }
    return header;
}

QWidget* ResearchProjectView::makeResultBlock(const AnalysisRunEntity& run, const ResearchResultModel& result)
{
    auto* block = new QWidget;
    auto* lines = new QVBoxLayout(block);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->addWidget(secondaryLabel(
        tr("Accepted citation scope · %n citations · %1", nullptr, int(result.rowCount)).arg(result.engine)));
    lines->addWidget(makeCompletenessRow(result));

    // Duplicate counts come from the accepted scope read now, not from the stored result; the
    // button is disabled when there is no group.
    const auto summary = ResearchResultModel::duplicateSummary(acceptedScope());
    auto* duplicates =
        new QPushButton(QIcon::fromTheme(QStringLiteral("edit-copy")),
                        tr("%1 citations in %2 duplicate groups")
                            .arg(QString::number(summary.documentCount), QString::number(summary.groupCount)));
    duplicates->setFlat(true);
    duplicates->setEnabled(summary.groupCount > 0);
    duplicates->setAccessibleDescription(tr("Filters the citation table to duplicate rows"));
    connect(duplicates, &QPushButton::clicked, this, [this] { setResultSelection(ResearchResultModel::Duplicates{}); });
    lines->addWidget(duplicates, 0, Qt::AlignLeft);

    for (const auto& [field, values] : result.distributions)
        if (!values.isEmpty())
            lines->addWidget(makeDistributionBlock(field, values));
    for (const TalvikAlert& alert : result.alerts) {
        auto* row = plainLabel(QString::fromStdString(alert.message));
        row->setAccessibleName(QString::fromStdString(alert.message));
        lines->addWidget(row);
    }
    // metadataExpanded_ is a member, so the disclosure reopens as the user left it after each
    // rebuild.
    lines->addWidget(makeDisclosure(tr("Analysis metadata"), makeMetadataGrid(run, result), metadataExpanded_));
    return block;
}

QWidget* ResearchProjectView::makeCompletenessRow(const ResearchResultModel& result)
{
    auto* area = new QScrollArea;
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* strip = new QWidget;
    auto* row = new QHBoxLayout(strip);
    for (const ResearchCompleteness& item : result.completeness) {
        // counts is the tile's face, such as 8/10 for eight present out of ten; present is the
        // spoken form.
        const QString counts =
            QStringLiteral("%1/%2").arg(QString::number(item.presentCount), QString::number(item.totalCount));
        const QString present =
            tr("%1 of %2 present").arg(QString::number(item.presentCount), QString::number(item.totalCount));
        // Only drillable fields become buttons, each selecting the citations missing that field;
        // the rest are labels that do nothing.
        if (ResearchResultModel::isDrillableField(item.name)) {
            auto* tile = new QPushButton(counts + u'\n' + item.name);
            tile->setAccessibleName(tr("%1 completeness").arg(item.name));
            tile->setAccessibleDescription(tr("%1; select to show citations missing this metadata").arg(present));
            connect(tile, &QPushButton::clicked, this,
                    [this, name = item.name] { setResultSelection(ResearchResultModel::Missing{name}); });
            row->addWidget(tile);
        } else {
            auto* tile = plainLabel(counts + u'\n' + item.name);
            tile->setAlignment(Qt::AlignCenter);
            tile->setFrameShape(QFrame::StyledPanel);
            tile->setMargin(4);
            tile->setAccessibleName(tr("%1 completeness").arg(item.name));
            tile->setAccessibleDescription(present);
            row->addWidget(tile);
        }
    }
    row->addStretch();
    area->setWidget(strip);
    fitHeightToStrip(*area, *strip);
    return area;
}

QWidget* ResearchProjectView::makeDistributionBlock(const QString& field, const QStringList& values)
{
    auto* block = new QWidget;
    auto* lines = new QVBoxLayout(block);
    lines->setContentsMargins(0, 0, 0, 0);
    auto* heading = plainLabel(tr("Top %1").arg(field));
    // A factor of 1.0 keeps the size and only makes the heading bold.
    setPointSizeFactor(*heading, 1.0, true);
    lines->addWidget(heading);
    auto* area = new QScrollArea;
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* strip = new QWidget;
    auto* row = new QHBoxLayout(strip);
    for (const QString& value : values) {
        auto* button = new QPushButton(value);
        button->setAccessibleName(tr("Filter %1 by %2").arg(field, value));
        // field and value are copied into the lambda, because the argument and the loop variable
        // do not outlive this call.
        connect(button, &QPushButton::clicked, this, [this, field, value] {
            setResultSelection(ResearchResultModel::Distribution{field, value});
        });
        row->addWidget(button);
    }
    row->addStretch();
    area->setWidget(strip);
    fitHeightToStrip(*area, *strip);
    lines->addWidget(area);
    return block;
}

QWidget* ResearchProjectView::makeMetadataGrid(const AnalysisRunEntity& run, const ResearchResultModel& result)
{
    auto* grid = new QWidget;
    auto* layout = new QGridLayout(grid);
    int row = 0;
    // add places each caption and value on the next grid row, counting rows through the captured
    // row.
    const auto add = [&](const QString& caption, QLabel* value) {
        layout->addWidget(secondaryLabel(caption), row, 0);
        value->setAccessibleName(caption);
        layout->addWidget(value, row, 1);
        ++row;
    };
    add(tr("Engine"), plainLabel(result.engine));
    add(tr("Rows"), plainLabel(QString::number(result.rowCount)));
    add(tr("Created"), plainLabel(dateTimeText(run.createdAt())));
    // Completed appears only for runs with an end time, so Scope lands on row 3 or row 4.
    if (run.completedAt())
        add(tr("Completed"), plainLabel(dateTimeText(*run.completedAt())));
    auto* scope = plainLabel(run.scopeHash());
    // The scope hash is selectable, so it can be copied.
    scope->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    add(tr("Scope"), scope);
    layout->setColumnStretch(1, 1);
    return grid;
}

QWidget* ResearchProjectView::makeDisclosure(const QString& title, QWidget* content, bool& expanded)
{
    auto* group = new QWidget;
    auto* lines = new QVBoxLayout(group);
    lines->setContentsMargins(0, 0, 0, 0);
    auto* toggle = new QToolButton;
    toggle->setText(title);
    toggle->setAccessibleName(title);
    toggle->setCheckable(true);
    // expanded refers to a member of the view, so the open state outlives the rebuild that
    // discards this group.
    toggle->setChecked(expanded);
    toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toggle->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
    toggle->setAutoRaise(true);
    // content is the connection's context: when a rebuild deletes it, the connection goes too, so
    // the captured references are not used afterwards.
    connect(toggle, &QToolButton::toggled, content, [toggle, content, &expanded](bool open) {
        expanded = open;
        toggle->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        content->setVisible(open);
    });
    lines->addWidget(toggle);
    lines->addWidget(content);
    // Only once it is inside the group: shown without a parent, it would open as a window of its own.
    content->setVisible(expanded);
    return group;
}

} // namespace quillbrae
