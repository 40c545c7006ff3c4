/*
 * Shows a ModelSynthesisModel as a group box and turns the model's signals into widget updates.
 * The constructor builds each row in display order, then connects the model and fills the widgets
 * once. After that, showState, showHistory and showRunDetail rebuild from the model whenever it
 * signals. Besides the history's expanded state, the panel keeps only selectedRunID_ and the two
 * sheet pointers. The consent and excerpt sheets open and close only in answer to
 * pendingConfirmationChanged and selectedSourceChanged, and closeSheet detaches a sheet before
 * deleting it later.
 */
#include "Study/ModelSynthesisPanel.h"

#include "Foundation/SystemSymbol.h"
#include "Study/SynthesisConsentSheet.h"
#include "Study/SynthesisExcerptSheet.h"
#include "Study/SynthesisHistoryDelegate.h"
#include "Study/SynthesisHistoryModel.h"
#include "Study/SynthesisLabels.h"
#include "Study/SynthesisTones.h"

#include <QHBoxLayout>
#include <QHideEvent>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace quillbrae {
namespace {

using namespace SynthesisLabels;

// Red marks the Cancel button, the error line and a run's stored error; orange marks a run that
// needs review before it can be retried.
const QColor kRed = synthesisFailureColour();
const QColor kOrange = synthesisReviewColour();
// The history list grows with its rows up to this height, then scrolls.
constexpr int kHistoryListMaximumHeight = 320;

// A row without margins, its widgets 4 pixels apart.
QHBoxLayout* tightRow(QWidget* row)
{
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    return layout;
}

// Hides and lets go of the open sheet, if any; its signals no longer reach the receiver.
void closeSheet(QPointer<QDialog>& open, QObject* receiver)
{
    if (!open)
        return;
    QDialog* sheet = open;
    // The pointer is cleared before anything else, so code that runs while the sheet hides already
    // sees no sheet open.
    open.clear();
    // Disconnecting first keeps any signal the sheet emits from now on, such as rejected, from
    // reaching the panel's lambdas and calling back into the model.
    sheet->disconnect(receiver);
    sheet->hide();
    // Deletion is deferred because this can run inside the sheet's own signal: confirming starts
    // the synthesis, the model drops its pending confirmation, and the panel then closes the sheet
    // that is still emitting confirmed.
    sheet->deleteLater();
}

} // namespace

ModelSynthesisPanel::ModelSynthesisPanel(std::shared_ptr<ResearchProject> project, AppSettings& settings,
                                         StudyWorkflowController& workflow, StoreContext& context, QWidget* parent)
    : ModelSynthesisPanel(std::move(project), settings, workflow, context, ModelSynthesisModel::Services{}, parent)
{
}

ModelSynthesisPanel::ModelSynthesisPanel(std::shared_ptr<ResearchProject> project, AppSettings& settings,
                                         StudyWorkflowController& workflow, StoreContext& context,
                                         ModelSynthesisModel::Services services, QWidget* parent)
    : QGroupBox(tr("Model synthesis"), parent),
      model_(new ModelSynthesisModel(std::move(project), settings, workflow, context, std::move(services), this))
{
    setAccessibleName(title());
    auto* column = new QVBoxLayout(this);
    column->setSpacing(8);
    column->addWidget(secondaryCaption(tr("Creates structured claims that must cite the selected pages. This is "
                                          "separate from the offline Evidence Digest."),
                                       this));
    column->addWidget(makeQuestionField());
    column->addWidget(makeProviderRow());
    column->addWidget(makeActionRow());
    unavailableLabel_ = secondaryCaption(tr("Choose a supported provider in Settings and, for hosted use, save its API "
                                            "key to enable model synthesis."),
                                         this);
    unavailableLabel_->setObjectName(QStringLiteral("unavailable"));
    column->addWidget(unavailableLabel_);
    column->addWidget(makeErrorRow());
    column->addWidget(makeHistory());
    column->addStretch(1);

    connectModel();
    showState();
    showHistory();
}

ModelSynthesisPanel::~ModelSynthesisPanel()
{
    // The run in flight is cancelled first, while the model and the panel's connections still
    // exist.
    model_->cancelSynthesis();
    closeSheet(consentSheet_, this);
    // The QPointer is null when the sheet has already gone, so only a live sheet is deleted here.
    if (excerptSheet_)
        delete excerptSheet_.data();
}

// -- Building --

QWidget* ModelSynthesisPanel::makeQuestionField()
{
    questionField_ = new QPlainTextEdit(model_->question(), this);
    questionField_->setObjectName(QStringLiteral("question"));
    questionField_->setPlaceholderText(tr("Research question"));
    questionField_->setAccessibleName(tr("Research question"));
    questionField_->setAccessibleDescription(tr("The question sent with only the reviewed evidence shown below"));
    questionField_->setToolTip(questionField_->accessibleDescription());
    questionField_->setTabChangesFocus(true);
    auto fitQuestion = [this] {
        // Grows from 2 to 5 lines with its text.
        const QFontMetrics metrics(questionField_->font());
        // A plain-text document's height is measured in lines, so this counts them: a one-line
        // question still gets 2 lines, and 8 lines clamp to 5.
        const int lines = std::clamp(static_cast<int>(questionField_->document()->size().height()), 2, 5);
        // The frame adds both borders and both document margins; with a frame width of 1, a margin
        // of 4 and a line spacing of 16, three lines give 3 × 16 + 2 + 8 = 58 pixels.
        const int frame =
            2 * questionField_->frameWidth() + static_cast<int>(questionField_->document()->documentMargin()) * 2;
        questionField_->setFixedHeight(lines * metrics.lineSpacing() + frame);
    };
    // The height is fitted before the model hears the text, and each keystroke pushes the whole
    // text into the model.
    connect(questionField_, &QPlainTextEdit::textChanged, this, [this, fitQuestion] {
        fitQuestion();
        model_->setQuestion(questionField_->toPlainText());
    });
    fitQuestion();
    return questionField_;
}

QWidget* ModelSynthesisPanel::makeProviderRow()
{
    providerRow_ = new QWidget(this);
    providerSymbol_ = new QLabel(providerRow_);
    providerLabel_ = caption(QString(), providerRow_);
    providerLabel_->setObjectName(QStringLiteral("provider"));
    QHBoxLayout* layout = tightRow(providerRow_);
    layout->addWidget(providerSymbol_, 0, Qt::AlignVCenter);
    layout->addWidget(providerLabel_, 1, Qt::AlignVCenter);
    return providerRow_;
}

QWidget* ModelSynthesisPanel::makeActionRow()
{
    actionRow_ = new QWidget(this);
    reviewButton_ = new QPushButton(tr("Review and Run"), actionRow_);
    reviewButton_->setObjectName(QStringLiteral("reviewAndRun"));
    connect(reviewButton_, &QPushButton::clicked, model_, &ModelSynthesisModel::reviewAndRun);
    cancelButton_ = new QPushButton(tr("Cancel"), actionRow_);
    cancelButton_->setObjectName(QStringLiteral("cancelSynthesis"));
    setColour(*cancelButton_, kRed);
    cancelButton_->setAccessibleDescription(tr("Stops the model synthesis in progress"));
    connect(cancelButton_, &QPushButton::clicked, model_, &ModelSynthesisModel::cancelSynthesis);
    progress_ = new QProgressBar(actionRow_);
    progress_->setRange(0, 0);
    progress_->setTextVisible(false);
    progress_->setMaximumWidth(80);
    progress_->setAccessibleName(tr("Model synthesis in progress"));
    auto* layout = new QHBoxLayout(actionRow_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(reviewButton_);
    layout->addWidget(cancelButton_);
    layout->addWidget(progress_);
    layout->addStretch(1);
    return actionRow_;
}

QWidget* ModelSynthesisPanel::makeErrorRow()
{
    errorRow_ = new QWidget(this);
    errorLabel_ = caption(QString(), errorRow_);
    errorLabel_->setObjectName(QStringLiteral("error"));
    setColour(*errorLabel_, kRed);
    QHBoxLayout* layout = tightRow(errorRow_);
    layout->addWidget(symbolLabel(SystemSymbol::exclamationmarkTriangle, kRed, errorLabel_->font(), errorRow_), 0,
                      Qt::AlignTop);
    layout->addWidget(errorLabel_, 1);
    return errorRow_;
}

QWidget* ModelSynthesisPanel::makeHistory()
{
    history_ = new QWidget(this);
    historyToggle_ = new QToolButton(history_);
    historyToggle_->setObjectName(QStringLiteral("history"));
    historyToggle_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    historyToggle_->setArrowType(Qt::RightArrow);
    historyToggle_->setCheckable(true);
    historyToggle_->setAutoRaise(true);
    connect(historyToggle_, &QToolButton::toggled, this, [this](bool expanded) {
        historyToggle_->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
        historyContent_->setVisible(expanded);
    });
    auto* layout = new QVBoxLayout(history_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(historyToggle_, 0, Qt::AlignLeft);
    layout->addWidget(makeHistoryContent());
    return history_;
}

QWidget* ModelSynthesisPanel::makeHistoryContent()
{
    historyContent_ = new QWidget(history_);
    historyContent_->setVisible(false);
    auto* historyColumn = new QVBoxLayout(historyContent_);
    historyColumn->setContentsMargins(12, 0, 0, 0);
    historyColumn->setSpacing(8);
    historyModel_ = new SynthesisHistoryModel(this);
    historyList_ = new QListView(historyContent_);
    historyList_->setObjectName(QStringLiteral("historyList"));
    historyList_->setAccessibleName(tr("Synthesis history"));
    historyList_->setModel(historyModel_);
    historyList_->setItemDelegate(new SynthesisHistoryDelegate(historyList_));
    historyList_->setSelectionMode(QAbstractItemView::SingleSelection);
    historyList_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    historyList_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    historyList_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    historyColumn->addWidget(historyList_);
    // The run chosen in the list, with what only it needs: its result with links to the excerpts
    // it cites, its whole error, and its retry.
    historyDetail_ = new QWidget(historyContent_);
    historyDetail_->setObjectName(QStringLiteral("runDetail"));
    historyDetailRows_ = new QVBoxLayout(historyDetail_);
    historyDetailRows_->setContentsMargins(0, 0, 0, 0);
    historyDetailRows_->setSpacing(6);
    historyColumn->addWidget(historyDetail_);
    // showHistory blocks the selection model's signals while it refills the list, so this handler
    // reacts only to changes made outside it, such as the user's clicks.
    connect(historyList_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                // An invalid index keeps the previous choice; showRunDetail then hides the detail
                // if that run is no longer listed.
                if (current.isValid())
                    selectedRunID_ = current.data(SynthesisHistoryModel::runIDRole).toUuid();
                showRunDetail();
            });
    return historyContent_;
}

void ModelSynthesisPanel::connectModel()
{
    connect(model_, &ModelSynthesisModel::stateChanged, this, &ModelSynthesisPanel::showState);
    connect(model_, &ModelSynthesisModel::historyChanged, this, &ModelSynthesisPanel::showHistory);
    // The sheet follows the model: it opens whenever a preparation is pending and closes whenever
    // none is, whoever cleared it.
    connect(model_, &ModelSynthesisModel::pendingConfirmationChanged, this, [this] {
        if (model_->pendingConfirmation())
            showConsentSheet();
        else
            closeSheet(consentSheet_, this);
    });
    // The same slot opens the excerpt sheet for a chosen source and closes it when the choice is
    // cleared.
    connect(model_, &ModelSynthesisModel::selectedSourceChanged, this, &ModelSynthesisPanel::showExcerptSheet);
    connect(model_, &ModelSynthesisModel::runStored, this, [this](const QUuid& runID) {
        // The history shows the run being made.
        selectedRunID_ = runID;
        // The identifier is set before the refill, so showHistory picks this run's row instead of
        // keeping the earlier choice.
        showHistory();
    });
}

// -- Showing the model --

void ModelSynthesisPanel::showEvent(QShowEvent* event)
{
    QGroupBox::showEvent(event);
    // Only non-spontaneous events, those from show() and hide() in the program, activate the model
    // or cancel a run; a window-system hide, such as minimising the window, leaves a run going.
    if (!event->spontaneous())
        model_->activate();
}

void ModelSynthesisPanel::hideEvent(QHideEvent* event)
{
    QGroupBox::hideEvent(event);
    if (!event->spontaneous())
        model_->cancelSynthesis();
}

void ModelSynthesisPanel::showState()
{
    const auto configuration = model_->providerConfiguration();
    // Without a configuration, the provider and action rows hide and only the note on how to
    // enable synthesis shows.
    providerRow_->setVisible(configuration.has_value());
    actionRow_->setVisible(configuration.has_value());
    unavailableLabel_->setVisible(!configuration);
    if (configuration) {
        const bool local = configuration->isLocal;
        // For example, a local model named llama reads "Local · llama", and a hosted one reads
        // "Hosted · provider · model".
        providerLabel_->setText(local ? tr("Local · %1").arg(configuration->model)
                                      : tr("Hosted · %1 · %2").arg(configuration->providerName, configuration->model));
        // The symbol is drawn at the label's text height in the window text colour, scaled by the
        // device pixel ratio so it stays sharp on high-density screens.
        providerSymbol_->setPixmap(symbolPixmap(local ? SystemSymbol::lockLaptopcomputer : SystemSymbol::cloud,
                                                palette().color(QPalette::WindowText),
                                                QFontMetrics(providerLabel_->font()).height(), devicePixelRatioF()));
    }
    // setPlainText emits textChanged and resets the caret, so the text is written back only when
    // the model's question differs from what is shown.
    if (questionField_->toPlainText() != model_->question())
        questionField_->setPlainText(model_->question());
    reviewButton_->setEnabled(model_->canReview());
    cancelButton_->setVisible(model_->isRunning());
    progress_->setVisible(model_->isRunning());
    errorRow_->setVisible(model_->errorMessage().has_value());
    errorLabel_->setText(model_->errorMessage().value_or(QString()));
}

void ModelSynthesisPanel::showHistory()
{
    // Not const, since its entries are moved into the list model below.
    auto runs = model_->projectRuns();
    const bool loading = model_->isLoadingHistory();
    // The history hides only when it is not loading and has no runs; while loading, the toggle
    // shows but is disabled.
    history_->setVisible(loading || !runs.empty());
    historyToggle_->setEnabled(!loading);
    historyToggle_->setText(loading ? tr("Loading synthesis history…") : tr("Synthesis history (%1)").arg(runs.size()));
    // reasons is indexed by each run's position, so it must hold one entry per run in the same
    // order; a reason marks a run whose retry needs a fresh review.
    const std::vector<std::optional<QString>> reasons = model_->retryReviewReasons(runs);
    std::vector<SynthesisHistoryModel::Entry> entries;
    entries.reserve(runs.size());
    for (std::size_t index = 0; index < runs.size(); ++index)
        entries.push_back({std::move(runs[index]), reasons[index]});
    {
        // The run chosen stays chosen; the newest is chosen at first.
        const QSignalBlocker quiet(historyList_->selectionModel());
        // Signals are blocked so that resetting the entries and setting the current index do not
        // each call showRunDetail mid-update; it runs once at the end instead.
        historyModel_->setEntries(std::move(entries));
        int row = selectedRunID_ ? historyModel_->rowOf(*selectedRunID_) : -1;
        // The newest run is row 0, so when the chosen run is gone or none was chosen, the newest
        // is chosen.
        if (row < 0 && historyModel_->rowCount() > 0)
            row = 0;
        if (row >= 0)
            historyList_->setCurrentIndex(historyModel_->index(row));
        // The identifier is read back from the row actually chosen, so a run that left the list
        // gives way to the newest, and an empty list clears the choice.
        selectedRunID_ = row >= 0 ? std::optional(historyModel_->entries()[std::size_t(row)].run->id()) : std::nullopt;
    }
    int listHeight = 2 * historyList_->frameWidth();
    // Row heights are added until the cap is passed: with a frame of 1 and rows of 40 pixels,
    // three rows give 122, while ten rows stop after eight at 322 and are capped at 320.
    for (int row = 0; row < historyModel_->rowCount() && listHeight < kHistoryListMaximumHeight; ++row)
        listHeight += historyList_->sizeHintForRow(row);
    historyList_->setFixedHeight(std::min(listHeight, kHistoryListMaximumHeight));
    showRunDetail();
}

void ModelSynthesisPanel::showRunDetail()
{
    // The widgets go later, not at once: the retry button may be what asked for this.
    while (QLayoutItem* item = historyDetailRows_->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            // Unparenting at once removes the widget from the detail's children now, not when the
            // deferred deletion runs.
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete item;
    }
    const int row = selectedRunID_ ? historyModel_->rowOf(*selectedRunID_) : -1;
    historyDetail_->setVisible(row >= 0);
    if (row < 0)
        return;
    const SynthesisHistoryModel::Entry& entry = historyModel_->entries()[std::size_t(row)];
    const SynthesisRunEntity& run = *entry.run;

    auto* question = text(run.question(), historyDetail_);
    question->setObjectName(QStringLiteral("runQuestion"));
    setWeight(*question, QFont::DemiBold);
    makeSelectable(*question);
    historyDetailRows_->addWidget(question);
    addResult(run);
    if (run.errorMessage()) {
        auto* error = caption(*run.errorMessage(), historyDetail_);
        error->setObjectName(QStringLiteral("runError"));
        setColour(*error, kRed);
        makeSelectable(*error);
        historyDetailRows_->addWidget(error);
    }
    addRetry(run, entry.reviewReason);
}

void ModelSynthesisPanel::addResult(const SynthesisRunEntity& run)
{
    std::optional<EvidenceSynthesisResult> result;
    // A result that throws while being read is treated like a run without one, and no sections are
    // added.
    try {
        result = run.result();
    } catch (const std::exception&) {
        // An unreadable result shows as none.
    }
    if (!result)
        return;
    // Each section pairs a label, such as "Claim" or "Finding", with one statement and the
    // evidence identifiers it cites.
    for (const auto& [label, statement] : ModelSynthesisModel::resultSections(*result)) {
        auto* block = new QWidget(historyDetail_);
        block->setObjectName(QStringLiteral("statement"));
        auto* blockLayout = new QVBoxLayout(block);
        blockLayout->setContentsMargins(0, 0, 0, 0);
        blockLayout->setSpacing(2);
        auto* sectionLabel = caption(label, block);
        setWeight(*sectionLabel, QFont::DemiBold);
        blockLayout->addWidget(sectionLabel);
        const QString statementText = QString::fromStdString(statement.text);
        auto* statementLabel = text(statementText, block);
        makeSelectable(*statementLabel);
        blockLayout->addWidget(statementLabel);
        // citedEvidence keeps only identifiers of excerpts stored with the run, so an unknown
        // identifier gets no link.
        for (const SynthesisEvidence& source : ModelSynthesisModel::citedEvidence(statement.evidenceIDs, run)) {
            auto* link = new QPushButton(
                tr("%1, page %2").arg(QString::fromStdString(source.documentTitle), QString::number(source.pageNumber)),
                block);
            link->setObjectName(QStringLiteral("evidenceLink"));
            link->setFlat(true);
            link->setCursor(Qt::PointingHandCursor);
            QPalette palette = link->palette();
            palette.setColor(QPalette::ButtonText, palette.color(QPalette::Link));
            link->setPalette(palette);
            link->setAccessibleDescription(tr("Opens the stored evidence excerpt for this statement"));
            link->setToolTip(link->accessibleDescription());
            // The source is captured by value; clicking sets the model's selected source, whose
            // change signal opens the excerpt sheet.
            connect(link, &QPushButton::clicked, this, [this, source] { model_->setSelectedSource(source); });
            blockLayout->addWidget(link, 0, Qt::AlignLeft);
        }
        block->setAccessibleName(tr("%1: %2").arg(label, statementText));
        historyDetailRows_->addWidget(block);
    }
}

void ModelSynthesisPanel::addRetry(const SynthesisRunEntity& run, const std::optional<QString>& reason)
{
    if (reason) {
        auto* needsReview = new QWidget(historyDetail_);
        auto* label = caption(tr("Needs review: %1").arg(*reason), needsReview);
        label->setObjectName(QStringLiteral("needsReview"));
        setColour(*label, kOrange);
        QHBoxLayout* layout = tightRow(needsReview);
        layout->addWidget(symbolLabel(SystemSymbol::clockArrowCirclepath, kOrange, label->font(), needsReview), 0,
                          Qt::AlignTop);
        layout->addWidget(label, 1);
        historyDetailRows_->addWidget(needsReview);
    }
    // Only a failed, cancelled or interrupted run offers a retry; any other status gets none.
    if (run.status() != SynthesisRunStatus::failed && run.status() != SynthesisRunStatus::cancelled
        && run.status() != SynthesisRunStatus::interrupted)
        return;
    auto* retry = new QPushButton(tr("Review Retry"), historyDetail_);
    retry->setObjectName(QStringLiteral("reviewRetry"));
    // The button shows but is disabled while a run is in flight or while a review reason stands,
    // and its description then gives that reason.
    retry->setEnabled(!model_->isRunning() && !reason);
    retry->setAccessibleDescription(reason.value_or(tr("Reviews the original bounded evidence again before retrying")));
    retry->setToolTip(retry->accessibleDescription());
    // The run's identifier is captured instead of the reference, since the entry the reference
    // came from is replaced on the next refill.
    connect(retry, &QPushButton::clicked, this, [this, runID = run.id()] { model_->prepareRetry(runID); });
    historyDetailRows_->addWidget(retry, 0, Qt::AlignLeft);
}

// -- Sheets --

void ModelSynthesisPanel::showConsentSheet()
{
    closeSheet(consentSheet_, this);
    // The preparation's identifier is kept so a confirm from this sheet starts a run only if the
    // model still holds this same preparation; a sheet left over from an earlier preparation
    // starts nothing.
    const QUuid preparationID = model_->pendingConfirmation()->id;
    auto* sheet = new SynthesisConsentSheet(*model_->pendingConfirmation(), this);
    connect(sheet, &SynthesisConsentSheet::confirmed, this, [this, preparationID] {
        const auto& pending = model_->pendingConfirmation();
        if (pending && pending->id == preparationID)
            model_->startSynthesis(*pending);
    });
    // "Cancel", Escape or the window's close button dismiss it.
    connect(sheet, &QDialog::rejected, this, [this] { model_->dismissConfirmation(); });
    consentSheet_ = sheet;
    sheet->present();
}

void ModelSynthesisPanel::showExcerptSheet()
{
    // Closing first, and returning when no source is chosen, lets this one slot both open and
    // close the sheet.
    closeSheet(excerptSheet_, this);
    if (!model_->selectedSource())
        return;
    auto* sheet = new SynthesisExcerptSheet(*model_->selectedSource(), this);
    // Dismissing clears the model's choice; the change signal then runs this method, which closes
    // the still-emitting sheet through the deferred deletion in closeSheet.
    connect(sheet, &QDialog::rejected, this, [this] { model_->setSelectedSource(std::nullopt); });
    excerptSheet_ = sheet;
    sheet->open();
}

} // namespace quillbrae
