/*
 * A window-modal sheet that previews, runs and undoes an in-place rename of one batch's accepted
 * files through a RenameCoordinator. The constructor builds all widgets once, and every later
 * change goes through refresh, which reads the sheet's state (the dry-run counts, the last rename
 * count, the error message and whether an action is running) and shows, hides, enables and sizes
 * widgets from it. The first show schedules the dry run; Rename and Undo route their work through
 * act, which marks the sheet busy, turns a thrown exception into the shown error and refreshes.
 * Signals report a run or undo that went through without a warning.
 */
#include "FileOperations/RenameSheet.h"

#include "FileOperations/BatchFileWork.h"

#include "Foundation/AppSettings.h"
#include "Foundation/BatchEntity.h"
#include "Foundation/DocumentEntity.h"
#include "Foundation/SystemSymbol.h"
#include "Resolution/SheetStyle.h"

#include "FileOperations/PlannedName.h"
#include "Platform/Text.h"

#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace quillbrae {
namespace {

// The sheet's fixed width; less the padding on both sides and the sample's indent it leaves the
// 418 pixels the sample is elided to (480 − 2 × 20 − 22).
constexpr int kWidth = 480;
constexpr int kPadding = 20;
constexpr int kSpacing = 14;
constexpr int kSampleIndent = 22;
// Passed to every template render, for the made-up sample and the first accepted document alike.
constexpr std::size_t kMaxUTF16Length = 240;

// A label of one line, cut short rather than wrapped.
QLabel* lineLabel(const QFont& font, Tone tone, QWidget* parent)
{
    QLabel* label = plainLabel(QString(), font, tone, parent);
    label->setWordWrap(false);
    return label;
}

QString counted(std::int64_t count, const QString& singular, const QString& plural)
{
    // Singular only for exactly one; zero uses the plural. The texts arrive already translated.
    return (count == 1 ? singular : plural).arg(count);
}

} // namespace

RenameSheet::RenameSheet(std::shared_ptr<BatchEntity> batch, const AppSettings& settings, StoreContext& context,
                         RenameCoordinator& coordinator, QWidget* parent)
    : QDialog(parent), batch_(std::move(batch)), settings_(settings), context_(context), coordinator_(coordinator)
{
    // Window-modal: it blocks input to its parent window only, not to the whole app.
    setWindowModality(Qt::WindowModal);
    setWindowTitle(tr("Rename Files in Place"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    layout->setSpacing(kSpacing);

    // The title's text is filled in by refresh, since it depends on the count.
    title_ = plainLabel(QString(), sheetTitleFont(font()), Tone::primary, this);
    layout->addWidget(symbolBeside(SystemSymbol::pencilLine, Tone::primary, title_, this));

    counting_ = new QProgressBar(this);
    // A range of 0 to 0 makes Qt draw a busy indicator with no amount; refresh shows it only until
    // a dry run exists.
    counting_->setRange(0, 0);
    counting_->setTextVisible(false);
    counting_->setMaximumSize(120, 8);
    counting_->setAccessibleName(tr("Counting the files to rename"));
    layout->addWidget(counting_);
    counts_ = new QWidget(this);
    auto* countsLayout = new QHBoxLayout(counts_);
    countsLayout->setContentsMargins(0, 0, 0, 0);
    countsLayout->setSpacing(16);
    toRename_ = lineLabel(font(), Tone::secondary, counts_);
    alreadyNamed_ = lineLabel(font(), Tone::secondary, counts_);
    countsLayout->addWidget(symbolBeside(SystemSymbol::pencil, Tone::secondary, toRename_, counts_));
    countsLayout->addWidget(symbolBeside(SystemSymbol::checkmarkCircle, Tone::secondary, alreadyNamed_, counts_));
    countsLayout->addStretch(1);
    layout->addWidget(counts_);

    auto* namingBlock = new QWidget(this);
    auto* namingLayout = new QVBoxLayout(namingBlock);
    namingLayout->setContentsMargins(0, 0, 0, 0);
    namingLayout->setSpacing(3);
    naming_ = lineLabel(calloutFont(font()), Tone::secondary, namingBlock);
    namingLayout->addWidget(symbolBeside(SystemSymbol::textformat, Tone::secondary, naming_, namingBlock));
    // The sample uses the system's fixed-pitch font, at the caption font's point size.
    QFont sampleFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    sampleFont.setPointSizeF(captionFont(font()).pointSizeF());
    sample_ = lineLabel(sampleFont, Tone::secondary, namingBlock);
    sample_->setContentsMargins(kSampleIndent, 0, 0, 0);
    namingLayout->addWidget(sample_);
    layout->addWidget(namingBlock);

    auto* warningTexts = new QWidget(this);
    auto* warningLayout = new QVBoxLayout(warningTexts);
    warningLayout->setContentsMargins(0, 0, 0, 0);
    warningLayout->setSpacing(4);
    warningLayout->addWidget(plainLabel(tr("This renames your original files where they are. Files you haven't "
                                           "accepted are never touched. You can undo the last rename."),
                                        calloutFont(font()), Tone::primary, warningTexts));
    // Filled and shown by refresh only when the count finds documents not accepted.
    notAccepted_ = plainLabel(QString(), calloutFont(font()), Tone::secondary, warningTexts);
    warningLayout->addWidget(notAccepted_);
    layout->addWidget(symbolBeside(SystemSymbol::exclamationmarkTriangle, Tone::orange, warningTexts, this));

    // The success line and the error line start empty and are shown or hidden by refresh.
    renamed_ = lineLabel(font(), Tone::green, this);
    renamedLine_ = symbolBeside(SystemSymbol::checkmarkCircleFill, Tone::green, renamed_, this);
    layout->addWidget(renamedLine_);
    error_ = plainLabel(QString(), calloutFont(font()), Tone::destructive, this);
    error_->setObjectName(QStringLiteral("error"));
    errorLine_ = symbolBeside(SystemSymbol::exclamationmarkTriangle, Tone::destructive, error_, this);
    layout->addWidget(errorLine_);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    applyTone(*divider, Tone::tertiary);
    layout->addWidget(divider);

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
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(undo_, &QPushButton::clicked, this, &RenameSheet::undoRename);
    connect(rename_, &QPushButton::clicked, this, &RenameSheet::runRename);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cancel_);
    buttons->addStretch(1);
    buttons->addWidget(undo_);
    buttons->addWidget(rename_);
    layout->addLayout(buttons);

    // The width is fixed here and the height in refresh; this first refresh runs before any count,
    // so the busy bar shows and Rename is disabled.
    setFixedWidth(kWidth);
    refresh();
}

RenameSheet* RenameSheet::present(std::shared_ptr<BatchEntity> batch, const AppSettings& settings,
                                  StoreContext& context, QWidget* parent)
{
    // WA_DeleteOnClose deletes the sheet when it closes, so the returned pointer is only good
    // until then; open() returns at once and leaves the sheet window-modal.
    auto* sheet = new RenameSheet(std::move(batch), settings, context, RenameCoordinator::standard(), parent);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
    return sheet;
}

void RenameSheet::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // counted_ makes the count run once per sheet, however often it is shown.
    if (counted_)
        return;
    counted_ = true;
    // Counting looks at every accepted file's folder, so the sheet shows itself first.
    QTimer::singleShot(0, this, &RenameSheet::countRenames);
}

NamingTemplate RenameSheet::currentTemplate() const
{
    // A stored value that does not parse as a template falls back to the default, so the sheet
    // always has a template to show and run.
    return NamingTemplate::fromRawValue(settings_.namingTemplateRawValue().toStdString())
        .value_or(NamingTemplate::defaultTemplate());
}

QString RenameSheet::sheetTitle() const
{
    // Before the count, the title carries no number.
    if (!dryRun_)
        return tr("Rename Files in Place");
    return counted(dryRun_->toRename, tr("Rename %1 File in Place"), tr("Rename %1 Files in Place"));
}

QString RenameSheet::namingSample() const
{
    std::vector<std::shared_ptr<DocumentEntity>> accepted = BatchFileWork::acceptedDocuments(*batch_);
    // With no accepted document the sample renders made-up metadata, so the naming line still
    // shows what the template produces.
    if (accepted.empty())
        return QString::fromStdString(currentTemplate().render(
            "Smith, Ana; Chen, Bo; Ortiz, Cruz", "Deep Learning for Speech", 2021, "pdf", kMaxUTF16Length));
    // A stable sort by canonical order of relative paths, so the same document supplies the sample
    // on every refresh while the batch is unchanged.
    std::ranges::stable_sort(accepted, [](const auto& lhs, const auto& rhs) {
        return compareCanonicalOrder(lhs->relativePath().toStdString(), rhs->relativePath().toStdString()) < 0;
    });
    const DocumentEntity& first = *accepted.front();
    const std::string path = first.relativePath().toStdString();
    // The file name after the last slash; with no slash rfind gives npos, which plus one wraps to
    // 0, so "Paper.pdf" stays whole while "a/b/Paper.pdf" yields "Paper.pdf".
    const std::string_view name = std::string_view(path).substr(path.rfind('/') + 1);
    // A missing author stays absent but a missing title becomes an empty string; the extension
    // comes from the document's current file name.
    return QString::fromStdString(currentTemplate().render(
        BatchFileWork::stdText(first.extractedAuthor()), first.extractedTitle().value_or(QString()).toStdString(),
        BatchFileWork::yearValue(first), PlannedName::extension(name), kMaxUTF16Length));
}

void RenameSheet::countRenames()
{
    // Runs synchronously on the calling thread, looking into each accepted file's folder, before
    // refresh shows the counts.
    dryRun_ = coordinator_.renameDryRun(*batch_, currentTemplate());
    refresh();
}

void RenameSheet::act(const std::function<void()>& action)
{
    // Marks the sheet busy and clears the last error before the action, so refresh disables both
    // action buttons while it runs.
    isRunning_ = true;
    errorMessage_.reset();
    refresh();
    try {
        action();
    } catch (const std::exception& failure) {
        // Shown in the sheet; the counts and the rename count stay as they were.
        errorMessage_ = renameFailureDescription(failure);
    }
    // Cleared whether or not the action threw, so the buttons come back either way.
    isRunning_ = false;
    refresh();
}

void RenameSheet::runRename()
{
    act([this] {
        // renamedCount_ is set only when at least one file moved, which hides Rename and turns
        // Cancel into Close; the recount then sees the new names.
        const RenameRunReport report(coordinator_.renameInPlace(*batch_, currentTemplate(), context_));
        renamedCount_ = report.renamed > 0 ? std::optional(report.renamed) : std::nullopt;
        dryRun_ = coordinator_.renameDryRun(*batch_, currentTemplate());
        // The report's message replaces any earlier one and is absent on a clean run;
        // renameFinished is emitted only then, while a run with conflicts or failures reports
        // through the sheet instead.
        errorMessage_ = report.errorMessage;
        if (!report.errorMessage)
            emit renameFinished(report.renamed);
    });
}

void RenameSheet::undoRename()
{
    act([this] {
        const std::vector<RenameResult> results = coordinator_.undoLastRename(*batch_, context_);
        // Every result other than renamed counts as not restored, conflicts and failures alike.
        const auto restored = std::ranges::count_if(results, [](const RenameResult& result) {
            return result.outcome.kind == RenameResult::Outcome::Kind::renamed;
        });
        const auto notRestored = std::int64_t(results.size()) - restored;
        // Clearing the rename count brings the Rename button back and Cancel's label with it.
        renamedCount_.reset();
        dryRun_ = coordinator_.renameDryRun(*batch_, currentTemplate());
        // Emitted also when nothing moved back: a batch with no journal, or one whose entries all
        // turn out never to have moved, gives no results, so undoFinished carries 0.
        if (notRestored == 0)
            emit undoFinished(restored);
        else
            errorMessage_ = counted(notRestored,
                                    tr("Quillbrae couldn't restore %1 file. The remaining undo record is still "
                                       "available after you remove the conflicting file."),
                                    tr("Quillbrae couldn't restore %1 files. The remaining undo record is still "
                                       "available after you remove the conflicting file."));
    });
}

void RenameSheet::refresh()
{
    title_->setText(sheetTitle());
    title_->setAccessibleName(sheetTitle());
    // The busy bar and the counts row swap once a dry run exists.
    counting_->setVisible(!dryRun_);
    counts_->setVisible(dryRun_.has_value());
    if (dryRun_) {
        toRename_->setText(tr("%1 to rename").arg(dryRun_->toRename));
        alreadyNamed_->setText(tr("%1 already named").arg(dryRun_->alreadyNamed));
    }
    const NamingTemplate namingTemplate = currentTemplate();
    naming_->setText(tr("Naming: %1").arg(QString::fromUtf8(namingTemplate.displayName())));
    // The sample is elided in the middle to the width left inside the padding and indent; its full
    // text stays reachable as tooltip and accessible name.
    const QString sample = namingSample();
    const int sampleWidth = kWidth - 2 * kPadding - kSampleIndent;
    sample_->setText(sample_->fontMetrics().elidedText(sample, Qt::ElideMiddle, sampleWidth));
    sample_->setToolTip(sample);
    sample_->setAccessibleName(tr("Sample name: %1").arg(sample));

    // Shown only when at least one document of the batch is not accepted.
    const bool showsNotAccepted = dryRun_ && dryRun_->notAccepted >= 1;
    notAccepted_->setVisible(showsNotAccepted);
    if (showsNotAccepted)
        notAccepted_->setText(counted(dryRun_->notAccepted, tr("%1 file isn't accepted yet and is left untouched."),
                                      tr("%1 files aren't accepted yet and are left untouched.")));
    renamedLine_->setVisible(renamedCount_.has_value());
    if (renamedCount_)
        renamed_->setText(counted(*renamedCount_, tr("Renamed %1 file."), tr("Renamed %1 files.")));
    errorLine_->setVisible(errorMessage_.has_value());
    error_->setText(errorMessage_.value_or(QString()));

    cancel_->setText(renamedCount_ ? tr("Close") : tr("Cancel"));
    // Undo shows whenever the batch stores any journal bytes, even ones that do not decode, in
    // which case pressing it shows the unreadable-record message.
    undo_->setVisible(!batch_->renameJournalData().isEmpty());
    undo_->setEnabled(!isRunning_);
    rename_->setVisible(!renamedCount_);
    // Rename needs a finished count with something to rename and no action running.
    rename_->setEnabled(!isRunning_ && dryRun_ && dryRun_->toRename > 0);
    // The disabled tooltip depends only on whether a count exists.
    if (!rename_->isEnabled())
        rename_->setToolTip(dryRun_ ? tr("No accepted file needs a new name.") : tr("Counting the files to rename…"));
    else
        rename_->setToolTip(QString());

    // The layout is activated first so that the height computed for the fixed width includes lines
    // just shown or hidden.
    layout()->activate();
    setFixedHeight(layout()->totalHeightForWidth(kWidth));
}

} // namespace quillbrae
