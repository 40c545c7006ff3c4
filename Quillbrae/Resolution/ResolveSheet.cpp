/*
 * Builds the resolve sheet's widgets from a ResolveSheetModel made in the constructor: a title
 * row, the explanation, one row per pipeline stage, the notice about what is sent, a divider, and
 * the Cancel and Resolve buttons. Every text, symbol and enabled state is read from the model, and
 * the sheet keeps no other state besides the resolve callback. The constructor fixes the width
 * first, then the height the finished layout needs. Pressing Resolve closes the dialog as accepted
 * before the callback runs.
 */
#include "Resolution/ResolveSheet.h"

#include "Foundation/SystemSymbol.h"
#include "Resolution/SheetStyle.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quillbrae {
namespace {

// Fixed width of the sheet; the height is derived from it at the end of the constructor.
constexpr int kWidth = 460;
constexpr int kPadding = 20;
constexpr int kSpacing = 14;
// Gap between stage rows, tighter than the gap between the sheet's sections.
constexpr int kStageSpacing = 10;

} // namespace

// The stages are taken by value and moved into the model, which keeps them for the sheet's
// lifetime.
ResolveSheet::ResolveSheet(std::vector<ResolutionPipeline::StageReadiness> stages, std::int64_t reviewCount,
                           std::function<void()> onResolve, QWidget* parent)
    : QDialog(parent), model_(std::move(stages), reviewCount), onResolve_(std::move(onResolve))
{
    setWindowModality(Qt::WindowModal);
    setWindowTitle(model_.title());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    layout->setSpacing(kSpacing);
    layout->addWidget(makeTitle());
    auto* explanation = plainLabel(ResolveSheetModel::explanation(), calloutFont(font()), Tone::secondary, this);
    layout->addWidget(explanation);
    layout->addWidget(makeStageList());
    layout->addWidget(makeNotice());

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    applyTone(*divider, Tone::tertiary);
    layout->addWidget(divider);

    auto* cancel = new QPushButton(tr("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    cancel->setAccessibleName(tr("Cancel"));
    auto* resolve = new QPushButton(tr("Resolve"), this);
    resolve->setObjectName(QStringLiteral("resolve"));
    resolve->setAccessibleName(tr("Resolve"));
    // The notice text doubles as Resolve's description, so a screen reader hears what would be
    // sent, or why the button is off.
    resolve->setAccessibleDescription(ResolveSheetModel::noticeText(model_.notice()));
    // Return always means Resolve, whichever button has the focus; Space presses the focused one.
    cancel->setAutoDefault(false);
    resolve->setAutoDefault(false);
    resolve->setDefault(true);
    // Disabled unless some enabled stage is a model stage; while disabled, Return presses nothing
    // and the sheet stays open.
    resolve->setEnabled(model_.isModelStageReady());
    // The one prominent button, filled with the selection colour while it can be pressed.
    applyProminence(*resolve);
    // Cancel and Escape both end in reject, so the callback never runs on that path.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(resolve, &QPushButton::clicked, this, &ResolveSheet::resolve);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cancel);
    // The stretch pushes Cancel to the left edge and Resolve to the right.
    buttons->addStretch(1);
    buttons->addWidget(resolve);
    layout->addLayout(buttons);

    setFixedWidth(kWidth);
    // The height is fixed to what the layout asks for at the fixed width, so labels that wrap,
    // such as the notice, get their lines and the sheet cannot be resized.
    setFixedHeight(layout->totalHeightForWidth(kWidth));
}

QWidget* ResolveSheet::makeTitle()
{
    auto* title = plainLabel(model_.title(), sheetTitleFont(font()), Tone::primary, this);
    title->setAccessibleName(model_.title());
    // The sparkle symbol sits beside the title label; the returned row is what the layout adds.
    return symbolBeside(SystemSymbol::sparkleMagnifyingGlass, Tone::primary, title, this);
}

QWidget* ResolveSheet::makeStageList()
{
    auto* list = new QWidget(this);
    list->setAccessibleName(tr("Resolution steps"));
    auto* layout = new QVBoxLayout(list);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kStageSpacing);
    // One row per stage, in the order the model holds them, disabled stages included.
    for (const auto& stage : model_.stages())
        layout->addWidget(makeStageRow(stage));
    return list;
}

QWidget* ResolveSheet::makeStageRow(const ResolutionPipeline::StageReadiness& stage)
{
    auto* texts = new QWidget(this);
    auto* layout = new QVBoxLayout(texts);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    // Enabled stages show their name in the primary tone, disabled ones in the secondary tone; the
    // reason line below appears only when whyNot holds a value.
    layout->addWidget(plainLabel(stage.name, font(), stage.isEnabled ? Tone::primary : Tone::secondary, texts));
    if (stage.whyNot)
        layout->addWidget(plainLabel(*stage.whyNot, captionFont(font()), Tone::tertiary, texts));

    // A filled green check marks a stage that will run, a dashed circle one that will not.
    QWidget* row = stage.isEnabled ? symbolBeside(SystemSymbol::checkmarkCircleFill, Tone::green, texts, this)
                                   : symbolBeside(SystemSymbol::circleDashed, Tone::tertiary, texts, this);
    // The tests find rows by this name, so the prefix "stage-" must stay.
    row->setObjectName(QStringLiteral("stage-") + stage.id);
    row->setAccessibleName(stage.name);
    // Without a reason the description reads "Will run", so every row has a spoken status.
    row->setAccessibleDescription(stage.whyNot.value_or(tr("Will run")));
    return row;
}

QWidget* ResolveSheet::makeNotice()
{
    const ResolveSheetModel::Notice notice = model_.notice();
    // Only the ready notice gets the quiet styling; any other notice value gets the orange warning
    // tone.
    const bool ready = notice == ResolveSheetModel::Notice::whatLeavesTheComputer;
    const Tone tone = ready ? Tone::secondary : Tone::orange;
    auto* text = plainLabel(ResolveSheetModel::noticeText(notice), calloutFont(font()), tone, this);
    // A lock stands beside the data notice when ready, a gear beside the provider prompt
    // otherwise.
    QWidget* row = symbolBeside(ready ? SystemSymbol::lock : SystemSymbol::gearshape, tone, text, this);
    row->setObjectName(QStringLiteral("notice"));
    row->setAccessibleName(text->text());
    return row;
}

void ResolveSheet::resolve()
{
    // accept() hides the dialog and sets its result first, so the sheet is already closed when the
    // callback runs; the tests check it is invisible at that moment.
    accept();
    onResolve_();
}

} // namespace quillbrae
