/*
 * Shows a window-modal dialog that counts what renaming a batch would do, then renames the batch's
 * files in place or undoes the last rename through a RenameCoordinator. The constructor builds
 * every widget once. After that, the visible state lives in a few optional fields: the dry run,
 * the rename count, the error, the kind of run under way and its progress. refresh() maps all of
 * them onto the widgets, so every change of state is followed by a call to it. The count coroutine
 * starts on the first show, and Rename and Undo start the run coroutine; both hold the sheet by
 * QPointer and check it after each wait.
 */
#include "LibraryFiles/RenameSheet.h"

#include "Foundation/AppSettings.h"
#include "Foundation/BatchEntity.h"
#include "Foundation/SystemSymbol.h"
#include "Resolution/SheetStyle.h"

#include "FileOperations/PlannedName.h"
#include "Platform/Cancellation.h"

#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace quillbrae {
namespace {

// The sheet's fixed width in pixels; refresh() also derives the sample's room and the sheet's
// height from it.
constexpr int kWidth = 480;
constexpr int kPadding = 20;
constexpr int kSpacing = 14;
constexpr int kSampleIndent = 22;
// Handed as the last argument to each render call in namingSample.
constexpr std::size_t kMaxUTF16Length = 240;

// A label of one line, cut short rather than wrapped.
QLabel* lineLabel(const QFont& font, Tone tone, QWidget* parent)
{
    // Wrapping is off so a long text stays on one line; refresh() shortens the sample's text
    // itself instead.
    QLabel* label = plainLabel(QString(), font, tone, parent);
    label->setWordWrap(false);
    return label;
}

} // namespace

// Only builds and wires the widgets; counting waits for the first show, so a sheet that is never
// shown never asks the coordinator for a dry run.
RenameSheet::RenameSheet(std::shared_ptr<BatchEntity> batch, const AppSettings& settings, StoreContext& context,
                         RenameCoordinator& coordinator, QWidget* parent)
    : QDialog(parent), batch_(std::move(batch)), settings_(settings), context_(context), coordinator_(coordinator)
{
    // Blocks input to the parent window only, not to the rest of the app.
    setWindowModality(Qt::WindowModal);
    setWindowTitle(tr("Rename Files in Place"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    layout->setSpacing(kSpacing);

    title_ = plainLabel(QString(), sheetTitleFont(font()), Tone::primary, this);
    layout->addWidget(symbolBeside(SystemSymbol::pencilLine, Tone::primary, title_, this));
    addCounts(*layout);
    layout->addWidget(buildNamingBlock());
    layout->addWidget(buildWarning());
    layout->addWidget(buildRunningLine());
    addOutcomeLines(*layout);
    addButtons(*layout);

    // Cancel goes through the overridden reject, which Escape also reaches, so while files move it
    // stops the run instead of closing.
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(undo_, &QPushButton::clicked, this, &RenameSheet::undoRename);
    connect(rename_, &QPushButton::clicked, this, &RenameSheet::runRename);

    setFixedWidth(kWidth);
    // With no dry run yet, this shows the busy counting bar and the fixed sample citation and
    // leaves Rename disabled.
    refresh();
}

void RenameSheet::addCounts(QVBoxLayout& layout)
{
    counting_ = new QProgressBar(this);
    // A range of 0 to 0 turns the bar into a busy indicator with no known end.
    counting_->setRange(0, 0);
    counting_->setTextVisible(false);
    counting_->setMaximumSize(120, 8);
    counting_->setAccessibleName(tr("Counting the files to rename"));
    layout.addWidget(counting_);
    counts_ = new QWidget(this);
    auto* countsLayout = new QHBoxLayout(counts_);
    countsLayout->setContentsMargins(0, 0, 0, 0);
    countsLayout->setSpacing(16);
    toRename_ = lineLabel(font(), Tone::secondary, counts_);
    alreadyNamed_ = lineLabel(font(), Tone::secondary, counts_);
    countsLayout->addWidget(symbolBeside(SystemSymbol::pencil, Tone::secondary, toRename_, counts_));
    countsLayout->addWidget(symbolBeside(SystemSymbol::checkmarkCircle, Tone::secondary, alreadyNamed_, counts_));
    countsLayout->addStretch(1);
    layout.addWidget(counts_);
}

QWidget* RenameSheet::buildNamingBlock()
{
    auto* namingBlock = new QWidget(this);
    auto* namingLayout = new QVBoxLayout(namingBlock);
    namingLayout->setContentsMargins(0, 0, 0, 0);
    namingLayout->setSpacing(3);
    naming_ = lineLabel(calloutFont(font()), Tone::secondary, namingBlock);
    namingLayout->addWidget(symbolBeside(SystemSymbol::textformat, Tone::secondary, naming_, namingBlock));
    QFont sampleFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    sampleFont.setPointSizeF(captionFont(font()).pointSizeF());
    sample_ = lineLabel(sampleFont, Tone::secondary, namingBlock);
    // The left margin indents the sample under the naming line's text; refresh subtracts the same
    // kSampleIndent when it elides the sample.
    sample_->setContentsMargins(kSampleIndent, 0, 0, 0);
    namingLayout->addWidget(sample_);
    return namingBlock;
}

QWidget* RenameSheet::buildWarning()
{
    auto* warningTexts = new QWidget(this);
    auto* warningLayout = new QVBoxLayout(warningTexts);
    warningLayout->setContentsMargins(0, 0, 0, 0);
    warningLayout->setSpacing(4);
    warningLayout->addWidget(plainLabel(tr("This renames your original files where they are. Files you haven't "
                                           "accepted are never touched. You can undo the last rename."),
                                        calloutFont(font()), Tone::primary, warningTexts));
    notAccepted_ = plainLabel(QString(), calloutFont(font()), Tone::secondary, warningTexts);
    warningLayout->addWidget(notAccepted_);
    // The general warning and the count of files not accepted sit together beside one orange
    // triangle.
    return symbolBeside(SystemSymbol::exclamationmarkTriangle, Tone::orange, warningTexts, this);
}

QWidget* RenameSheet::buildRunningLine()
{
    runningLine_ = new QWidget(this);
    auto* runningLayout = new QVBoxLayout(runningLine_);
    runningLayout->setContentsMargins(0, 0, 0, 0);
    runningLayout->setSpacing(4);
    runProgress_ = new QProgressBar(runningLine_);
    // These object names, and those given to the error label and the three buttons, are how the
    // tests find the widgets.
    runProgress_->setObjectName(QStringLiteral("runProgress"));
    runProgress_->setTextVisible(false);
    runProgress_->setMaximumHeight(8);
    runningLayout->addWidget(runProgress_);
    runStatus_ = lineLabel(calloutFont(font()), Tone::secondary, runningLine_);
    runStatus_->setObjectName(QStringLiteral("runStatus"));
    runningLayout->addWidget(runStatus_);
    return runningLine_;
}

void RenameSheet::addOutcomeLines(QVBoxLayout& layout)
{
    renamed_ = lineLabel(font(), Tone::green, this);
    renamedLine_ = symbolBeside(SystemSymbol::checkmarkCircleFill, Tone::green, renamed_, this);
    layout.addWidget(renamedLine_);
    error_ = plainLabel(QString(), calloutFont(font()), Tone::destructive, this);
    error_->setObjectName(QStringLiteral("error"));
    errorLine_ = symbolBeside(SystemSymbol::exclamationmarkTriangle, Tone::destructive, error_, this);
    layout.addWidget(errorLine_);
}

void RenameSheet::addButtons(QVBoxLayout& layout)
{
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    applyTone(*divider, Tone::tertiary);
    layout.addWidget(divider);

    cancel_ = new QPushButton(this);
    cancel_->setObjectName(QStringLiteral("cancel"));
    undo_ = new QPushButton(tr("Undo Last Rename"), this);
    undo_->setObjectName(QStringLiteral("undo"));
    rename_ = new QPushButton(tr("Rename"), this);
    rename_->setObjectName(QStringLiteral("rename"));
    // Return always means Rename, whichever button has the focus; Space presses the focused one.
    cancel_->setAutoDefault(false);
    undo_->setAutoDefault(false);
    rename_->setAutoDefault(false);
    rename_->setDefault(true);
    applyProminence(*rename_);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cancel_);
    buttons->addStretch(1);
    buttons->addWidget(undo_);
    buttons->addWidget(rename_);
    layout.addLayout(buttons);
}

RenameSheet* RenameSheet::present(std::shared_ptr<BatchEntity> batch, const AppSettings& settings,
                                  StoreContext& context, QWidget* parent)
{
    // Uses the app's standard coordinator; open() shows the sheet window-modal and returns at
    // once, and WA_DeleteOnClose deletes the sheet when it closes, so a caller that keeps the
    // returned pointer should hold it through a QPointer.
    auto* sheet = new RenameSheet(std::move(batch), settings, context, RenameCoordinator::standard(), parent);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
    return sheet;
}

RenameSheet::~RenameSheet()
{
    // Signals both tokens; a coroutine still waiting finds its QPointer null after the wait and
    // returns without touching the sheet.
    stopCounting_.request_stop();
    stopRun_.request_stop();
}

void RenameSheet::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // counted_ makes the count start on the first show only; hiding and showing the sheet again
    // keeps the dry run it already holds.
    if (counted_)
        return;
    counted_ = true;
    count(this);
}

void RenameSheet::reject()
{
    // While a run is under way, Cancel and Escape only request a stop: refresh then disables
    // Cancel and shows the stopping status, and the sheet stays open until the run ends.
    if (running_) {
        stopRun_.request_stop();
        refresh();
        return;
    }
    // With no run under way, a count that is still going is told to stop before the dialog closes.
    stopCounting_.request_stop();
    QDialog::reject();
}

NamingTemplate RenameSheet::currentTemplate() const
{
    // A raw value that names no template falls back to the default template.
    return NamingTemplate::fromRawValue(settings_.namingTemplateRawValue().toStdString())
        .value_or(NamingTemplate::defaultTemplate());
}

QString RenameSheet::sheetTitle() const
{
    if (!dryRun_)
        return tr("Rename Files in Place");
    // Each singular is its own text so English reads right with no translator installed.
    const int count = int(dryRun_->toRename);
    // Example: a count of 0 takes the %n text and reads "Rename 0 Files in Place"; a count of 1
    // takes the singular text.
    return count == 1 ? tr("Rename 1 File in Place") : tr("Rename %n Files in Place", nullptr, count);
}

QString RenameSheet::namingSample() const
{
    // Until the dry run arrives, or when it has no sample, a fixed citation is rendered with the
    // current template so the user still sees the template's shape.
    if (!dryRun_ || !dryRun_->sample)
        return QString::fromStdString(currentTemplate().render(
            "Smith, Ana; Chen, Bo; Ortiz, Cruz", "Deep Learning for Speech", 2021, "pdf", kMaxUTF16Length));
    const RenameItem& sample = *dryRun_->sample;
    const std::string& path = sample.currentRelativePath;
    // Keeps the part after the last slash. For "papers/a.pdf", rfind gives 6, which leaves
    // "a.pdf". A path with no slash gives npos, and npos + 1 wraps to 0, so the whole path is
    // kept.
    const std::string_view name = std::string_view(path).substr(path.rfind('/') + 1);
    return QString::fromStdString(currentTemplate().render(sample.author, sample.title.value_or(""), sample.year,
                                                           PlannedName::extension(name), kMaxUTF16Length));
}

QCoro::Task<> RenameSheet::count(QPointer<RenameSheet> sheet)
{
    try {
        // A fresh stop_source gives this count a token that no earlier stop request has already
        // signalled.
        sheet->stopCounting_ = std::stop_source();
        auto counting =
            sheet->coordinator_.renameDryRun(sheet->batch_, sheet->currentTemplate(), sheet->stopCounting_.get_token());
        // The sheet may be deleted while this waits, so the QPointer is checked before any field
        // is written.
        const RenameDryRun dryRun = co_await counting;
        if (!sheet)
            co_return;
        sheet->dryRun_ = dryRun;
    } catch (const CancellationError&) {
        // The sheet closed while counting.
        co_return;
    } catch (const std::exception& error) {
        // The store could not be read; the sheet says so and offers no rename.
        if (!sheet)
            co_return;
        // dryRun_ stays empty, so the counting bar stays visible and Rename stays disabled while
        // the error shows.
        sheet->errorMessage_ = renameFailureDescription(error);
    }
    sheet->refresh();
}

void RenameSheet::runRename()
{
    // Checks the same condition refresh uses to enable Rename, so a press while running, before
    // counting or with nothing to rename does nothing.
    if (!running_ && dryRun_ && dryRun_->toRename > 0)
        run(this, Run::rename);
}

void RenameSheet::undoRename()
{
    // Undo needs journal data stored on the batch; an empty journal means there is nothing to
    // undo.
    if (!running_ && !batch_->renameJournalData().isEmpty())
        run(this, Run::undo);
}

void RenameSheet::showProgress(std::int64_t handled, std::int64_t total)
{
    // Progress that arrives after the run has ended is dropped, so it cannot bring the running
    // line back.
    if (!running_)
        return;
    handled_ = handled;
    total_ = total;
    refresh();
}

QCoro::Task<> RenameSheet::run(QPointer<RenameSheet> sheet, Run kind)
{
    // Set before the first wait: running_ makes refresh disable both action buttons. The error of
    // any earlier attempt is cleared, and a fresh stop_source with zero progress starts this run.
    sheet->running_ = kind;
    sheet->errorMessage_.reset();
    sheet->stopRun_ = std::stop_source();
    sheet->handled_ = 0;
    sheet->total_ = 0;
    sheet->refresh();
    // The progress callback captures the QPointer, so a call that comes after the sheet is gone
    // does nothing.
    const RenameRunControl control{sheet->stopRun_.get_token(), [sheet](std::int64_t handled, std::int64_t total) {
                                       if (sheet)
                                           sheet->showProgress(handled, total);
                                   }};
    // Coordinator, batch and template are taken into locals so the recount after the wait needs
    // nothing from the sheet; the coordinator must outlive the sheet.
    RenameCoordinator& coordinator = sheet->coordinator_;
    const std::shared_ptr<BatchEntity> batch = sheet->batch_;
    const NamingTemplate namingTemplate = sheet->currentTemplate();
    std::vector<RenameResult> results;
    std::optional<QString> failure;
    try {
        auto moving = kind == Run::rename ? coordinator.renameInPlace(batch, namingTemplate, sheet->context_, control)
                                          : coordinator.undoLastRename(batch, sheet->context_, control);
        // When a CancellationError leaves results empty, a rename reports 0 renamed and so keeps
        // no rename count.
        results = co_await moving;
    } catch (const CancellationError&) {
        // Stopped before any file moved: nothing to report.
    } catch (const std::exception& error) {
        // Shown in the sheet; the counts and the rename count stay as they were.
        failure = renameFailureDescription(error);
    }
    if (!sheet)
        co_return;
    // Starts from the dry run already shown, so a failure in the run or in the recount leaves the
    // old counts on screen.
    std::optional<RenameDryRun> recounted = sheet->dryRun_;
    if (!failure) {
        try {
            // Called without the run's stop token, so a stop requested during the run does not
            // reach this recount.
            auto counting = coordinator.renameDryRun(batch, namingTemplate);
            recounted = co_await counting;
        } catch (const std::exception& error) {
            failure = renameFailureDescription(error);
        }
        if (!sheet)
            co_return;
    }
    // Cleared before either outcome is shown, so the buttons come back after a failure as well as
    // after success.
    sheet->running_.reset();
    if (failure) {
        sheet->errorMessage_ = failure;
        sheet->refresh();
        co_return;
    }
    sheet->dryRun_ = recounted;
    // A run that was asked to stop still has its report shown, but no finished signal is sent for
    // it.
    const bool stopped = sheet->stopRun_.stop_requested();
    if (kind == Run::rename) {
        const RenameRunReport report(results);
        // Only a positive count is kept; it hides Rename and turns Cancel into Close. Example:
        // stopped after the second of three moves, report.renamed is 2, the sheet reads "Renamed 2
        // files." and nothing is emitted.
        sheet->renamedCount_ = report.renamed > 0 ? std::optional(report.renamed) : std::nullopt;
        sheet->errorMessage_ = report.errorMessage;
        sheet->refresh();
        if (!report.errorMessage && !stopped)
            emit sheet->renameFinished(report.renamed);
        co_return;
    }
    // An undo counts its own outcomes: restored are the renamed ones, and notRestored leaves out
    // the cancelled ones, so files skipped after a stop are not shown as failures.
    const auto restored = std::ranges::count_if(results, [](const RenameResult& result) {
        return result.outcome.kind == RenameResult::Outcome::Kind::renamed;
    });
    const auto notRestored = std::ranges::count_if(results, [](const RenameResult& result) {
        const auto outcome = result.outcome.kind;
        return outcome != RenameResult::Outcome::Kind::renamed && outcome != RenameResult::Outcome::Kind::cancelled;
    });
    // After any undo, Rename shows again and Cancel reads Cancel, whatever the earlier rename
    // count was.
    sheet->renamedCount_.reset();
    // Example: one result that is neither renamed nor cancelled gives the singular text; two give
    // the %n text; either way no undoFinished follows.
    if (notRestored > 0)
        sheet->errorMessage_ = notRestored == 1
            ? tr("Quillbrae couldn't restore 1 file. The remaining undo record is still available after you "
                 "remove the conflicting file.")
            : tr("Quillbrae couldn't restore %n files. The remaining undo record is still available after you "
                 "remove the conflicting file.",
                 nullptr, int(notRestored));
    sheet->refresh();
    if (notRestored == 0 && !stopped)
        emit sheet->undoFinished(restored);
}

void RenameSheet::refresh()
{
    // Every visible part is set from the fields on each call, so no widget keeps state of its own
    // and an extra call changes nothing.
    title_->setText(sheetTitle());
    title_->setAccessibleName(sheetTitle());
    // The busy bar stays until a dry run is held, which is also the case after counting failed.
    counting_->setVisible(!dryRun_);
    counts_->setVisible(dryRun_.has_value());
    if (dryRun_) {
        toRename_->setText(tr("%1 to rename").arg(dryRun_->toRename));
        alreadyNamed_->setText(tr("%1 already named").arg(dryRun_->alreadyNamed));
    }
    const NamingTemplate namingTemplate = currentTemplate();
    naming_->setText(tr("Naming: %1").arg(QString::fromUtf8(namingTemplate.displayName())));
    const QString sample = namingSample();
    // Room for the sample is 480 - 2 × 20 - 22 = 418 pixels. Eliding in the middle keeps both the
    // start and the extension, and the full text goes to the tooltip and the accessible name.
    const int sampleWidth = kWidth - 2 * kPadding - kSampleIndent;
    sample_->setText(sample_->fontMetrics().elidedText(sample, Qt::ElideMiddle, sampleWidth));
    sample_->setToolTip(sample);
    sample_->setAccessibleName(tr("Sample name: %1").arg(sample));

    // The line is hidden when no file is left unaccepted.
    const bool showsNotAccepted = dryRun_ && dryRun_->notAccepted >= 1;
    notAccepted_->setVisible(showsNotAccepted);
    if (showsNotAccepted)
        notAccepted_->setText(dryRun_->notAccepted == 1 ? tr("1 file isn't accepted yet and is left untouched.")
                                                        : tr("%n files aren't accepted yet and are left untouched.",
                                                             nullptr, int(dryRun_->notAccepted)));
    renamedLine_->setVisible(renamedCount_.has_value());
    if (renamedCount_)
        renamed_->setText(*renamedCount_ == 1 ? tr("Renamed 1 file.")
                                              : tr("Renamed %n files.", nullptr, int(*renamedCount_)));
    errorLine_->setVisible(errorMessage_.has_value());
    error_->setText(errorMessage_.value_or(QString()));

    runningLine_->setVisible(running_.has_value());
    if (running_) {
        // With a known total, the bar counts in thousandths: 1 of 3 handled gives 1 × 1000 / 3 =
        // 333. With a total of 0 it becomes the busy indicator, and the status says the run is
        // still planning or reading.
        runProgress_->setRange(0, total_ > 0 ? 1000 : 0);
        runProgress_->setValue(total_ > 0 ? int(handled_ * 1000 / total_) : 0);
        const bool renaming = *running_ == Run::rename;
        runProgress_->setAccessibleName(renaming ? tr("Renaming files") : tr("Restoring files"));
        if (stopRun_.stop_requested())
            runStatus_->setText(tr("Stopping after the file under way…"));
        else if (total_ == 0)
            runStatus_->setText(renaming ? tr("Planning the new names…") : tr("Reading the undo record…"));
        else
            runStatus_->setText(renaming ? tr("Renamed %1 of %2 files…").arg(handled_).arg(total_)
                                         : tr("Restored %1 of %2 files…").arg(handled_).arg(total_));
    }

    // Reads Close only when a rename count has been reported and nothing runs; during a run the
    // same button stops the run.
    cancel_->setText(renamedCount_ && !running_ ? tr("Close") : tr("Cancel"));
    cancel_->setToolTip(running_ ? tr("Stop after the file under way; every file renamed so far can be undone.")
                                 : QString());
    // Once a stop has been requested during a run, the button stays disabled until the run ends,
    // since another request adds nothing.
    cancel_->setEnabled(!running_ || !stopRun_.stop_requested());
    // Visibility is read from the batch's journal data on every refresh, so a rename, a full undo
    // or a partial undo each update it.
    undo_->setVisible(!batch_->renameJournalData().isEmpty());
    undo_->setEnabled(!running_);
    // Hidden once a rename has reported a count; an undo clears that count and brings Rename back.
    rename_->setVisible(!renamedCount_);
    rename_->setEnabled(!running_ && dryRun_ && dryRun_->toRename > 0);
    // A disabled Rename says why: the files are still being counted, or no accepted file needs a
    // new name.
    if (!rename_->isEnabled())
        rename_->setToolTip(dryRun_ ? tr("No accepted file needs a new name.") : tr("Counting the files to rename…"));
    else
        rename_->setToolTip(QString());

    // Lines are shown and hidden above, so the layout is settled first and the height is fixed to
    // what it needs at the fixed width; the sheet grows and shrinks with its content.
    layout()->activate();
    setFixedHeight(layout()->totalHeightForWidth(kWidth));
}

} // namespace quillbrae
