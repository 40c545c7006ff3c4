/*
 * Shows the workbench model in a collapsible "Study data" group, and sends the user's actions back
 * to the model. The constructor creates the model, builds every section, and connects each change
 * signal of the model to a show* slot. It then calls each show slot once, so the first paint
 * matches the model. Study rows and candidate cards are rebuilt by reusing the widgets of
 * documents and candidates that are still listed. The accepted and saved lists rest on their own
 * item models. The studio sheet, the rename dialog and the alert are opened and closed as the
 * model's state asks. Show and hide events that do not come from the window system tell the model
 * when the view appears or disappears.
 */
#include "DataWorkbench/ResearchDataWorkbenchView.h"

#include "DataWorkbench/AcceptedVersionsModel.h"
#include "DataWorkbench/CandidateReviewCard.h"
#include "DataWorkbench/DatasetComparisonPanel.h"
#include "DataWorkbench/DatasetProfilePanel.h"
#include "DataWorkbench/DisclosureGroup.h"
#include "DataWorkbench/EvidenceSection.h"
#include "DataWorkbench/SavedVisualizationsModel.h"
#include "DataWorkbench/StudyTextRow.h"
#include "DataWorkbench/TabularImportProgressRow.h"
#include "DataWorkbench/TabularImportReviewGroup.h"
#include "DataWorkbench/VisualizationRenameDialog.h"
#include "DataWorkbench/WorkbenchListView.h"
#include "DataWorkbench/WorkbenchText.h"
#include "Foundation/DocumentEntity.h"
#include "Foundation/FileDialogFileChooser.h"
#include "Foundation/SystemSymbol.h"
#include "Studio/VisualizationPersistence.h"
#include "Studio/VisualizationStudioSheet.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QHideEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QVBoxLayout>

namespace quillbrae {
namespace {

// The open panel, over the view while it is there.
QCoro::Task<std::optional<QUrl>> chooseInOpenPanel(QPointer<QWidget> view)
{
    // The chooser is a local of the coroutine, so it lives until the awaited choice has returned.
    FileDialogFileChooser chooser(view.data());
    auto choosing = TabularImportCoordinator::chooseWithOpenPanel(chooser);
    co_return co_await choosing;
}

void describe(QPushButton* button, const QString& help)
{
    // Takes the button's current text, so the text must be set before this is called.
    button->setAccessibleName(button->text());
    button->setAccessibleDescription(help);
    button->setToolTip(help);
}

// How many rows a list shows before it scrolls.
constexpr int kListRowsShown = 8;

} // namespace

ResearchDataWorkbenchView::ResearchDataWorkbenchView(std::shared_ptr<ResearchProject> project, AppSettings& settings,
                                                     StoreContext& context, StoreChangeNotifier& changes,
                                                     ResearchDataWorkbenchModel::Services services, QWidget* parent)
    : QWidget(parent), group_(new DisclosureGroup(tr("Study data"), this))
{
    // A choose service given by the caller is kept; otherwise the open panel is shown over this
    // view.
    if (!services.choose)
        services.choose = [this] { return chooseInOpenPanel(this); };
    // The model must exist before makeContent, because the sections connect their buttons and item
    // models to model_.
    model_ = new ResearchDataWorkbenchModel(std::move(project), settings, context, changes, std::move(services), this);

    // Also creates acceptedModel_ and savedModel_, which the connections below use.
    group_->setContent(makeContent());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(group_);

    connect(model_, &ResearchDataWorkbenchModel::importChanged, this, &ResearchDataWorkbenchView::showImport);
    connect(model_, &ResearchDataWorkbenchModel::previewChanged, this, &ResearchDataWorkbenchView::showPreview);
    connect(model_, &ResearchDataWorkbenchModel::messageChanged, this, &ResearchDataWorkbenchView::showMessage);
    connect(model_, &ResearchDataWorkbenchModel::acceptedVersionsChanged, this,
            &ResearchDataWorkbenchView::showAcceptedVersions);
    connect(model_, &ResearchDataWorkbenchModel::currentCandidatesChanged, this,
            &ResearchDataWorkbenchView::showCandidates);
    connect(model_, &ResearchDataWorkbenchModel::studyTextChanged, this, &ResearchDataWorkbenchView::showStudyText);
    connect(&model_->workflow(), &StudyWorkflowController::changed, this, &ResearchDataWorkbenchView::showWorkflow);
    connect(savedModel_, &QAbstractItemModel::modelReset, this, &ResearchDataWorkbenchView::showSavedVisualizations);
    connect(model_, &ResearchDataWorkbenchModel::studioSelectionChanged, this, &ResearchDataWorkbenchView::showStudio);
    connect(model_, &ResearchDataWorkbenchModel::renamingChanged, this, &ResearchDataWorkbenchView::showRename);
    connect(model_, &ResearchDataWorkbenchModel::loadingChanged, this, &ResearchDataWorkbenchView::showLoading);
    connect(savedModel_, &SavedVisualizationsModel::loadingChanged, this, &ResearchDataWorkbenchView::showLoading);
    // Each show slot runs once, so the sections start in the model's current state rather than
    // waiting for the first change.
    showStudyText();
    showWorkflow();
    showImport();
    showPreview();
    showCandidates();
    showAcceptedVersions();
    showSavedVisualizations();
    showLoading();
    showMessage();
}

// The sections in their order on the page. Each shows only while it has something to show, except
// the heading and the action row.
QWidget* ResearchDataWorkbenchView::makeContent()
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    // Indented under the group's arrow, so the content reads as the group's.
    column->setContentsMargins(style()->pixelMetric(QStyle::PM_SmallIconSize) + 6, 8, 0, 8);
    column->setSpacing(12);

    column->addWidget(WorkbenchText::heading(tr("Study text and evidence"), content));
    studyRows_ = new QVBoxLayout;
    studyRows_->setSpacing(8);
    column->addLayout(studyRows_);
    column->addWidget(makeDiscoveryNotice());
    column->addWidget(makeActionRow());
    progressRow_ = new TabularImportProgressRow(content);
    column->addWidget(progressRow_);
    evidenceHolder_ = new QVBoxLayout;
    evidenceHolder_->setContentsMargins(0, 0, 0, 0);
    column->addLayout(evidenceHolder_);
    reviewGroup_ = new TabularImportReviewGroup(content);
    connect(reviewGroup_, &TabularImportReviewGroup::acceptRequested, model_,
            &ResearchDataWorkbenchModel::acceptPreview);
    connect(reviewGroup_, &TabularImportReviewGroup::discardRequested, model_,
            &ResearchDataWorkbenchModel::discardPreview);
    column->addWidget(reviewGroup_);
    column->addWidget(makeCandidatesSection());
    column->addWidget(makeAcceptedSection());
    column->addWidget(makeSavedSection());
    column->addWidget(makeLoadingRow());
    return content;
}

// Said while a large project's datasets, runs and charts are being read, where their lists will be.
QWidget* ResearchDataWorkbenchView::makeLoadingRow()
{
    loadingRow_ = new QWidget;
    loadingRow_->setObjectName(QStringLiteral("loadingLists"));
    // The same text is both shown and given as the accessible name of the row and of its bar.
    const QString text = tr("Reading the project's datasets and visualizations…");
    loadingRow_->setAccessibleName(text);
    auto* layout = new QHBoxLayout(loadingRow_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* busy = new QProgressBar(loadingRow_);
    // Busy: how much is left is not known.
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setFixedWidth(120);
    busy->setAccessibleName(text);
    layout->addWidget(busy);
    layout->addWidget(WorkbenchText::secondary(text, WorkbenchText::Size::callout, loadingRow_), 1);
    return loadingRow_;
}

void ResearchDataWorkbenchView::showLoading()
{
    // Shown while either the workbench model or the saved visualizations model is still loading.
    loadingRow_->setVisible(model_->isLoading() || savedModel_->isLoading());
}

QWidget* ResearchDataWorkbenchView::makeDiscoveryNotice()
{
    discoveryNotice_ = new QWidget;
    discoveryNoticeText_ = WorkbenchText::secondary({}, WorkbenchText::Size::callout, discoveryNotice_);
    auto* layout = new QHBoxLayout(discoveryNotice_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    // The icon takes its color and font from the notice text, so the icon matches it.
    layout->addWidget(symbolLabel(SystemSymbol::infoCircle,
                                  discoveryNoticeText_->palette().color(QPalette::PlaceholderText),
                                  discoveryNoticeText_->font(), discoveryNotice_),
                      0, Qt::AlignTop);
    layout->addWidget(discoveryNoticeText_, 1);
    return discoveryNotice_;
}

// The project's documents with their study text, and the evidence block over that text.
void ResearchDataWorkbenchView::showStudyText()
{
    const auto documents = model_->studyDocuments();
    // This deletes only the layout items, not the row widgets, which are reused or deleted below.
    while (QLayoutItem* item = studyRows_->takeAt(0))
        delete item;
    std::map<QUuid, StudyTextRow*> shown;
    for (const auto& document : documents) {
        StudyTextRow* row = nullptr;
        // A row is reused only if its ID is still listed and it holds the same document object; a
        // document with the same ID but a new object gets a new row.
        if (const auto kept = rowsByDocument_.find(document->id());
            kept != rowsByDocument_.end() && kept->second->document() == document) {
            row = kept->second;
            // Taken out of the old map, so that what is left there afterwards is only the rows to
            // remove.
            rowsByDocument_.erase(kept);
            row->refresh();
        } else {
            row = new StudyTextRow(document, *model_, studyRows_->parentWidget());
        }
        studyRows_->addWidget(row);
        shown.emplace(document->id(), row);
    }
    // The rows of documents no longer listed go once the event that led here has been handled.
    for (const auto& [id, row] : rowsByDocument_) {
        // Hidden at once, so a row due for removal is not painted before its deletion.
        row->hide();
        row->deleteLater();
    }
    rowsByDocument_ = std::move(shown);

    // discoverButton_ exists here because makeContent builds the action row before the constructor
    // first calls this slot.
    discoverButton_->setEnabled(model_->canDiscover());

    const auto artifacts = model_->evidenceArtifacts(documents);
    // With no evidence, the section is removed and deleted later, and the pointer is cleared so
    // the next artifacts create a new one.
    if (artifacts.empty()) {
        if (evidenceSection_) {
            evidenceHolder_->removeWidget(evidenceSection_);
            evidenceSection_->hide();
            evidenceSection_->deleteLater();
            evidenceSection_ = nullptr;
        }
        return;
    }
    if (!evidenceSection_) {
        evidenceSection_ = new EvidenceSection(*model_, evidenceHolder_->parentWidget());
        evidenceHolder_->addWidget(evidenceSection_);
    }
    // An existing section is kept and only given the new artifacts and documents.
    evidenceSection_->setArtifacts(artifacts, documents);
}

void ResearchDataWorkbenchView::showWorkflow()
{
    // Every row is refreshed, because the workflow state can change what any of them shows.
    for (StudyTextRow* row : studyRows())
        row->refresh();
    const std::optional<QString>& reason = model_->workflow().discoveryBlockReason();
    discoveryNoticeText_->setText(reason.value_or(QString()));
    discoveryNotice_->setAccessibleName(reason.value_or(QString()));
    // The notice is shown only while the workflow gives a reason that blocks discovery, and its
    // text is also its accessible name.
    discoveryNotice_->setVisible(reason.has_value());
}

QList<StudyTextRow*> ResearchDataWorkbenchView::studyRows() const
{
    QList<StudyTextRow*> rows;
    for (int index = 0; index < studyRows_->count(); ++index)
        rows.append(static_cast<StudyTextRow*>(studyRows_->itemAt(index)->widget()));
    return rows;
}

QWidget* ResearchDataWorkbenchView::makeCandidatesSection()
{
    candidatesSection_ = new QWidget;
    candidateCards_ = new QVBoxLayout(candidatesSection_);
    candidateCards_->setContentsMargins(0, 0, 0, 0);
    candidateCards_->setSpacing(12);
    return candidatesSection_;
}

void ResearchDataWorkbenchView::showCandidates()
{
    const auto candidates = model_->currentCandidates();
    while (QLayoutItem* item = candidateCards_->takeAt(0))
        delete item;
    std::map<QUuid, CandidateReviewCard*> shown;
    for (const auto& candidate : candidates) {
        CandidateReviewCard* card = nullptr;
        // Same reuse rule as the study rows: the same ID and the same candidate object.
        if (const auto kept = cardsByCandidate_.find(candidate->id());
            kept != cardsByCandidate_.end() && kept->second->candidate() == candidate) {
            card = kept->second;
            cardsByCandidate_.erase(kept);
            card->refresh();
        } else {
            card = new CandidateReviewCard(candidate, model_->candidateReview(), candidatesSection_);
        }
        candidateCards_->addWidget(card);
        shown.emplace(candidate->id(), card);
    }
    // The cards of candidates no longer listed go once the event that led here has been handled.
    for (const auto& [id, card] : cardsByCandidate_) {
        card->hide();
        card->deleteLater();
    }
    cardsByCandidate_ = std::move(shown);
    // The section is hidden when there are no current candidates.
    candidatesSection_->setVisible(!candidates.empty());
}

QList<CandidateReviewCard*> ResearchDataWorkbenchView::candidateCards() const
{
    QList<CandidateReviewCard*> cards;
    for (int index = 0; index < candidateCards_->count(); ++index)
        cards.append(static_cast<CandidateReviewCard*>(candidateCards_->itemAt(index)->widget()));
    return cards;
}

QWidget* ResearchDataWorkbenchView::makeAcceptedSection()
{
    acceptedSection_ = new QWidget;
    auto* layout = new QVBoxLayout(acceptedSection_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(WorkbenchText::heading(tr("Accepted datasets"), acceptedSection_));

    acceptedModel_ = new AcceptedVersionsModel(*model_, this);
    acceptedList_ = new WorkbenchListView(kListRowsShown, acceptedSection_);
    acceptedList_->setModel(acceptedModel_);
    acceptedList_->setAccessibleName(tr("Accepted datasets"));
    // These two columns are drawn as buttons, and their presses go to
    // AcceptedVersionsModel::press.
    acceptedList_->setButtonColumns({AcceptedVersionsModel::analyze, AcceptedVersionsModel::visualize});
    QHeaderView* header = acceptedList_->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Every column fits its content, except the dataset column, which takes the remaining width.
    header->setSectionResizeMode(AcceptedVersionsModel::dataset, QHeaderView::Stretch);
    connect(acceptedList_, &WorkbenchListView::buttonPressed, acceptedModel_, &AcceptedVersionsModel::press);
    // The version in focus is the one whose profile is shown.
    connect(acceptedList_->selectionModel(), &QItemSelectionModel::currentRowChanged, model_,
            [this](const QModelIndex& current) {
                // An invalid index, when there is no current row, leaves the profile as it is.
                if (current.isValid())
                    model_->showProfile(acceptedModel_->version(current.row())->id());
            });
    layout->addWidget(acceptedList_);

    profilePanel_ = new DatasetProfilePanel(*model_, acceptedSection_);
    layout->addWidget(profilePanel_);
    comparisonPanel_ = new DatasetComparisonPanel(model_->comparison(), acceptedSection_);
    layout->addWidget(comparisonPanel_);
    return acceptedSection_;
}

QWidget* ResearchDataWorkbenchView::makeSavedSection()
{
    savedSection_ = new QWidget;
    auto* layout = new QVBoxLayout(savedSection_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(WorkbenchText::heading(tr("Saved visualizations"), savedSection_));

    savedModel_ = new SavedVisualizationsModel(*model_, this);
    savedList_ = new WorkbenchListView(kListRowsShown, savedSection_);
    savedList_->setModel(savedModel_);
    savedList_->setAccessibleName(tr("Saved visualizations"));
    // The open and more columns are drawn as buttons and handled by the lambda below.
    savedList_->setButtonColumns({SavedVisualizationsModel::open, SavedVisualizationsModel::more});
    QHeaderView* header = savedList_->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(SavedVisualizationsModel::summary, QHeaderView::Stretch);
    connect(savedList_, &WorkbenchListView::buttonPressed, this, [this](const QModelIndex& index) {
        const int row = index.row();
        if (index.column() == SavedVisualizationsModel::open) {
            model_->openVisualization(savedModel_->visualization(row), savedModel_->version(row));
        } else if (index.column() == SavedVisualizationsModel::more) {
            const QRect cell = savedList_->visualRect(index);
            // The menu pops up below the cell's bottom-left corner, mapped from viewport to global
            // coordinates.
            moreMenu(row)->popup(savedList_->viewport()->mapToGlobal(cell.bottomLeft()));
        }
    });
    layout->addWidget(savedList_);
    return savedSection_;
}

QMenu* ResearchDataWorkbenchView::moreMenu(int row)
{
    const auto visualization = savedModel_->visualization(row);
    // A new menu is built on each press and is deleted when it closes, through WA_DeleteOnClose.
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setAccessibleName(tr("More actions for %1").arg(visualization->title()));
    connect(menu->addAction(tr("Duplicate")), &QAction::triggered, model_,
            [model = model_, visualization] { model->duplicateVisualization(visualization); });
    connect(menu->addAction(tr("Rename")), &QAction::triggered, model_,
            [model = model_, visualization] { model->beginRename(visualization); });
    return menu;
}

void ResearchDataWorkbenchView::showAcceptedVersions()
{
    // The section shows only while there is at least one accepted version.
    acceptedSection_->setVisible(acceptedModel_->rowCount() > 0);
}

void ResearchDataWorkbenchView::showSavedVisualizations()
{
    // Called on the model reset of the saved list, so the section follows its row count.
    savedSection_->setVisible(savedModel_->rowCount() > 0);
}

void ResearchDataWorkbenchView::showStudio()
{
    const auto& selection = model_->studioSelection();
    // Returns when there is no selection; an open sheet is then closed only through its own
    // finished handler.
    if (!selection)
        return;
    if (studio_)
        studio_->cancelStudio();
    const auto& allVersions = model_->allVersions();
    studio_ = VisualizationStudioSheet::open(
        window(), model_->context(),
        {.project = model_->project(),
         .version = selection->version,
         .availableVersions = VisualizationPersistence::availableVersions(*selection->version, allVersions),
         .existing = selection->specification});
    const QUuid selectionID = selection->id;
    // The selection's ID is copied by value, because by the time the sheet finishes the model may
    // hold another selection.
    connect(studio_, &QDialog::finished, model_, [model = model_, selectionID] {
        // A later selection has its own sheet.
        if (model->studioSelection() && model->studioSelection()->id == selectionID)
            model->studioClosed();
    });
}

VisualizationStudioSheet* ResearchDataWorkbenchView::studio() const
{
    return studio_;
}

VisualizationRenameDialog* ResearchDataWorkbenchView::renameDialog() const
{
    return renameDialog_;
}

void ResearchDataWorkbenchView::showRename()
{
    if (!model_->renamingVisualization()) {
        // The model no longer renames anything, so an open dialog is rejected.
        if (renameDialog_)
            renameDialog_->reject();
        return;
    }
    if (renameDialog_)
        return;
    renameDialog_ = new VisualizationRenameDialog(*model_, this);
    // The dialog deletes itself when closed, and its window modality blocks only this window.
    renameDialog_->setAttribute(Qt::WA_DeleteOnClose);
    renameDialog_->setWindowModality(Qt::WindowModal);
    renameDialog_->open();
}

QWidget* ResearchDataWorkbenchView::makeActionRow()
{
    auto* row = new QWidget;
    importButton_ = new QPushButton(style()->standardIcon(QStyle::SP_DialogOpenButton), tr("Import CSV or JSON"), row);
    describe(importButton_, tr("Choose a standalone table to preview before accepting"));
    connect(importButton_, &QPushButton::clicked, model_, &ResearchDataWorkbenchModel::startImport);

    cancelImportButton_ = new QPushButton(style()->standardIcon(QStyle::SP_BrowserStop), tr("Cancel Import"), row);
    describe(cancelImportButton_, tr("Stops the current import without saving a dataset"));
    connect(cancelImportButton_, &QPushButton::clicked, model_, &ResearchDataWorkbenchModel::cancelImport);

    // Discovery reads the study text extracted from the project's documents: it can run once every
    // accepted document has its study text.
    discoverButton_ = new QPushButton(style()->standardIcon(QStyle::SP_FileDialogContentsView),
                                      tr("Discover tables and figures"), row);
    describe(discoverButton_, tr("Scans stored page text and preserves page provenance"));
    // Runs only when enabled, which showStudyText sets from canDiscover.
    connect(discoverButton_, &QPushButton::clicked, model_, &ResearchDataWorkbenchModel::runDiscovery);

    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(importButton_, 0, Qt::AlignVCenter);
    layout->addWidget(cancelImportButton_, 0, Qt::AlignVCenter);
    layout->addWidget(discoverButton_, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    return row;
}

void ResearchDataWorkbenchView::showImport()
{
    const bool importing = model_->isImporting();
    // The button that takes the other's place takes its focus too, so the keyboard is not lost.
    QPushButton* leaving = importing ? importButton_ : cancelImportButton_;
    QPushButton* coming = importing ? cancelImportButton_ : importButton_;
    const bool moveFocus = leaving->hasFocus();
    coming->setVisible(true);
    leaving->setVisible(false);
    if (moveFocus)
        coming->setFocus(Qt::OtherFocusReason);

    // The progress row is shown only while the operation has progress, with its current phase.
    const auto& progress = model_->importOperation().progress();
    if (progress)
        progressRow_->setPhase(progress->phase);
    progressRow_->setVisible(progress.has_value());
}

void ResearchDataWorkbenchView::showPreview()
{
    const auto& preview = model_->preview();
    if (preview)
        reviewGroup_->setPreview(*preview);
    // The review group is shown only while there is a preview.
    reviewGroup_->setVisible(preview.has_value());
}

void ResearchDataWorkbenchView::showMessage()
{
    const auto& message = model_->message();
    if (!message) {
        // Cleared while shown: the alert goes too.
        if (alert_)
            alert_->done(QMessageBox::Ok);
        return;
    }
    if (alert_) {
        // A second message takes the place of the first.
        alert_->setText(*message);
        return;
    }
    auto* alert = new QMessageBox(QMessageBox::Warning, tr("Study data"), *message, QMessageBox::Ok, this);
    // Plain text, so the message is never read as rich text.
    alert->setTextFormat(Qt::PlainText);
    alert->setWindowModality(Qt::WindowModal);
    // When the user closes the alert, it is deleted later and the message is dismissed. alert_ is
    // cleared first, so the showMessage that the dismissal can bring finds no alert and does not
    // call done() on it again.
    connect(alert, &QMessageBox::finished, this, [this, alert] {
        if (alert_ == alert)
            alert_ = nullptr;
        alert->deleteLater();
        model_->dismissMessage();
    });
    alert_ = alert;
    alert_->open();
}

void ResearchDataWorkbenchView::showEvent(QShowEvent* event)
{
    // Show events from the window system, such as restoring a minimised window, are not reported
    // to the model, matching hideEvent.
    if (!event->spontaneous())
        model_->appeared();
    QWidget::showEvent(event);
}

void ResearchDataWorkbenchView::hideEvent(QHideEvent* event)
{
    // A minimised window hides the view too, but the view is still on its page then.
    if (!event->spontaneous())
        model_->disappeared();
    QWidget::hideEvent(event);
}

} // namespace quillbrae
