/*
 * Shows the counts row under the header and routes its buttons to the list state and the view
 * model. The constructor builds the labels and flat buttons, connects their clicks, and places
 * counts and notices in two groups that StackingRowLayout arranges. showState reads the current
 * counts and controls from the model and sets each widget's text, tone, icon, visibility and
 * enabled state; it runs once at construction, again on every model change and on every palette
 * change, because icon colours come from the palette.
 */
#include "Library/InventorySummaryBar.h"

#include "Library/ControlHelp.h"
#include "Library/InventoryTexts.h"
#include "Library/InventoryViewModel.h"
#include "Library/StackingRowLayout.h"
#include "Library/SymbolLabel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>

namespace quillbrae {
namespace {

// Used both between the items of a group and between the two groups.
constexpr int kSpacing = 16;

} // namespace

InventorySummaryBar::InventorySummaryBar(InventoryViewModel& model, QWidget* parent)
    : QWidget(parent), model_(model),
      identified_(new SymbolLabel(SystemSymbol::textBadgeCheckmark, Tone::secondary, this)),
      verified_(new SymbolLabel(SystemSymbol::checkmarkSeal, Tone::secondary, this)),
      needsAttention_(makeFlatButton("needsAttention")), showAll_(makeFlatButton("showAll")),
      skipped_(new SymbolLabel(SystemSymbol::questionmarkFolder, Tone::secondary, this)),
      exactDuplicates_(makeFlatButton("exactDuplicates")), likelyDuplicates_(makeFlatButton("likelyDuplicates"))
{
    identified_->setObjectName(QStringLiteral("identifiedCount"));
    verified_->setObjectName(QStringLiteral("verifiedCount"));
    skipped_->setObjectName(QStringLiteral("skippedNotice"));

    // "Show All" reads as a link.
    showAll_->setText(tr("Show All"));
    showAll_->setAccessibleName(tr("Show All"));
    // The link look copies the palette's Link colour into ButtonText, so it follows a palette
    // change.
    showAll_->setFont(calloutFont(font()));
    QPalette link = showAll_->palette();
    link.setColor(QPalette::ButtonText, link.color(QPalette::Link));
    showAll_->setPalette(link);
    showAll_->setCursor(Qt::PointingHandCursor);

    // The button toggles the filter; "Show All" only turns it off.
    connect(needsAttention_, &QPushButton::clicked, &model_.list(), &InventoryListState::toggleNeedsAttention);
    connect(showAll_, &QPushButton::clicked, &model_.list(), &InventoryListState::showAllDocuments);
    // Both duplicate notices make the same request.
    connect(exactDuplicates_, &QPushButton::clicked, &model_, &InventoryViewModel::requestDuplicates);
    connect(likelyDuplicates_, &QPushButton::clicked, &model_, &InventoryViewModel::requestDuplicates);
    setHelpText(*exactDuplicates_, InventoryTexts::duplicatesHelp());
    setHelpText(*likelyDuplicates_, InventoryTexts::duplicatesHelp());

    // The counts, then the notices; on a narrow window the notices take a line of their own
    // rather than squeeze a count to a cut-off word.
    const auto group = [this](std::initializer_list<QWidget*> items) {
        auto* widget = new QWidget(this);
        auto* row = new QHBoxLayout(widget);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(kSpacing);
        for (QWidget* item : items) {
            // A fixed width stops an item from shrinking below its size hint, and the trailing
            // stretch keeps each group at the leading edge.
            item->setSizePolicy(QSizePolicy::Fixed, item->sizePolicy().verticalPolicy());
            row->addWidget(item);
        }
        row->addStretch(1);
        return widget;
    };
    auto* layout = new StackingRowLayout(group({identified_, verified_, needsAttention_, showAll_}),
                                         group({skipped_, exactDuplicates_, likelyDuplicates_}), this);
    layout->setSpacing(kSpacing);
    QSizePolicy policy = sizePolicy();
    // Height for width lets the bar grow taller when its width forces the notices onto a line of
    // their own.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    connect(&model_, &InventoryViewModel::changed, this, &InventorySummaryBar::showState);
    showState();
}

QPushButton* InventorySummaryBar::makeFlatButton(const char* name)
{
    auto* button = new QPushButton(this);
    button->setObjectName(QLatin1String(name));
    button->setFlat(true);
    button->setAutoDefault(false);
    return button;
}

// The icon is tinted from the current palette, so changing the palette requires calling this
// again.
void InventorySummaryBar::setButtonLook(QPushButton& button, SystemSymbol symbol, Tone tone)
{
    applyTone(button, tone);
    button.setIcon(symbolIcon(symbol, toneColor(tone, palette())));
}

void InventorySummaryBar::showState()
{
    const InventoryCounts counts = model_.list().inventoryCounts();
    identified_->setText(InventoryTexts::identifiedCount(counts.identified));
    verified_->setText(InventoryTexts::verifiedCount(counts.verified));

    const QString attention = InventoryTexts::needAttentionCount(counts.needsReview);
    needsAttention_->setText(attention);
    needsAttention_->setAccessibleName(attention);
    // Orange from one item needing review upward; with none the button stays secondary.
    setButtonLook(*needsAttention_, SystemSymbol::exclamationmarkTriangle,
                  counts.needsReview >= 1 ? Tone::orange : Tone::secondary);
    const InventoryViewModel::Control control = model_.needsAttentionControl();
    needsAttention_->setEnabled(control.isEnabled);
    setHelpText(*needsAttention_, control.help);
    // Visible only while the needs-attention filter is on.
    showAll_->setVisible(model_.list().showOnlyNeedsAttention());

    // The skipped notice is hidden at zero; the text is still set.
    skipped_->setVisible(counts.skipped >= 1);
    skipped_->setText(InventoryTexts::skippedCount(counts.skipped));

    const int exact = model_.list().exactDuplicateCount();
    exactDuplicates_->setVisible(exact >= 1);
    exactDuplicates_->setText(InventoryTexts::exactDuplicates(exact));
    exactDuplicates_->setAccessibleName(exactDuplicates_->text());
    // Visibility follows the count, but the button is enabled only when the host offers the
    // duplicate sheet.
    exactDuplicates_->setEnabled(model_.offersDuplicates());
    setButtonLook(*exactDuplicates_, SystemSymbol::squareOnSquare, Tone::secondary);

    const int likely = model_.list().likelyDuplicateGroupCount();
    likelyDuplicates_->setVisible(likely >= 1);
    likelyDuplicates_->setText(InventoryTexts::likelyDuplicateGroups(likely));
    likelyDuplicates_->setAccessibleName(likelyDuplicates_->text());
    likelyDuplicates_->setEnabled(model_.offersDuplicates());
    setButtonLook(*likelyDuplicates_, SystemSymbol::docOnDocFill, Tone::secondary);
}

void InventorySummaryBar::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Recolours the icons and tones after the palette changes.
    if (event->type() == QEvent::PaletteChange)
        showState();
}

} // namespace quillbrae
