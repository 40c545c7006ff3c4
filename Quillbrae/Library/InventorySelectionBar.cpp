/*
 * Shows the row under the inventory table that acts on the list's selection. Each decision button
 * sends the documents selected at the moment of the click to the view model, while Accept All
 * Verified, Deselect and Select All go straight to model or list slots. showState reads the model
 * again on each changed signal, so it enables the buttons, shows the result and selection counts
 * and switches Deselect with Select All. The icons are tinted from the palette and tinted again
 * when it changes.
 */
#include "Library/InventorySelectionBar.h"

#include "Foundation/SystemSymbol.h"
#include "Library/ControlHelp.h"
#include "Library/InventoryTexts.h"
#include "Library/InventoryViewModel.h"
#include "Resolution/SheetStyle.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace quillbrae {
namespace {

constexpr int kSpacing = 12;
constexpr int kDividerHeight = 16;

} // namespace

// Each control is made with the bar as its parent, so Qt deletes them together with the bar.
InventorySelectionBar::InventorySelectionBar(InventoryViewModel& model, QWidget* parent)
    : QWidget(parent), model_(model),
      accept_(makeButton("accept", tr("Accept"), tr("Accept the selected documents as citations"))),
      dismiss_(makeButton("dismiss", tr("Dismiss"),
                          tr("Not citations \u2014 dismissed files never appear in the library or exports"))),
      reinstate_(makeButton("reinstate", tr("Reinstate"), tr("Bring the selected dismissed documents back"))),
      review_(makeButton("review", tr("Review\u2026"),
                         tr("Open the selected document in the citation editor (or double-click a row)"))),
      acceptAllVerified_(makeButton("acceptAllVerified", tr("Accept All Verified"),
                                    tr("Accept every citation an online catalog confirmed \u2014 you can still "
                                       "dismiss any of them later"))),
      resultCount_(new QLabel(this)), selectedCount_(new QLabel(this)),
      deselect_(makeButton("deselect", tr("Deselect"), {})), selectAll_(makeButton("selectAll", tr("Select All"), {}))
{
    // A size smaller than the header's controls.
    setFont(calloutFont(font()));
    resultCount_->setObjectName(QStringLiteral("resultCount"));
    selectedCount_->setObjectName(QStringLiteral("selectedCount"));
    for (QLabel* label : {resultCount_, selectedCount_}) {
        // Plain text, so that nothing set on the labels is read as markup.
        label->setTextFormat(Qt::PlainText);
        applyTone(*label, Tone::secondary);
    }
    applyTone(*dismiss_, Tone::destructive);

    // Each click reads the selection anew, in the batch's order, rather than keeping a list from
    // when the buttons were enabled.
    connect(accept_, &QPushButton::clicked, this,
            [this] { model_.acceptDocuments(model_.list().selectedDocuments()); });
    connect(dismiss_, &QPushButton::clicked, this,
            [this] { model_.dismissDocuments(model_.list().selectedDocuments()); });
    connect(reinstate_, &QPushButton::clicked, this,
            [this] { model_.reinstateDocuments(model_.list().selectedDocuments()); });
    connect(review_, &QPushButton::clicked, this, [this] { model_.openEditor(model_.list().selectedDocuments()); });
    connect(acceptAllVerified_, &QPushButton::clicked, &model_, &InventoryViewModel::acceptAllVerified);
    connect(deselect_, &QPushButton::clicked, &model_.list(), &InventoryListState::clearSelection);
    connect(selectAll_, &QPushButton::clicked, &model_.list(), &InventoryListState::selectAllVisible);

    // The divider separates the decisions on the selection from the batch-wide Accept All
    // Verified.
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setFixedHeight(kDividerHeight);
    applyTone(*divider, Tone::tertiary);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kSpacing);
    layout->addWidget(accept_);
    layout->addWidget(dismiss_);
    layout->addWidget(reinstate_);
    layout->addWidget(review_);
    layout->addWidget(divider);
    layout->addWidget(acceptAllVerified_);
    // The stretch pushes the counts and the selection buttons to the right edge.
    layout->addStretch(1);
    layout->addWidget(resultCount_);
    layout->addWidget(selectedCount_);
    layout->addWidget(deselect_);
    layout->addWidget(selectAll_);

    showIcons();
    connect(&model_, &InventoryViewModel::changed, this, &InventorySelectionBar::showState);
    // Called once here because changed only fires on later changes.
    showState();
}

// An empty `help` sets no help text, as with Deselect and Select All.
QPushButton* InventorySelectionBar::makeButton(const char* name, const QString& text, const QString& help)
{
    auto* button = new QPushButton(text, this);
    button->setObjectName(QLatin1String(name));
    button->setAccessibleName(text);
    // Keeps the button from becoming a dialog's default when it takes focus, so Return does not
    // press it.
    button->setAutoDefault(false);
    if (!help.isEmpty())
        setHelpText(*button, help);
    return button;
}

// The colors come from the current palette, so this runs again on each palette change.
void InventorySelectionBar::showIcons()
{
    const QColor text = toneColor(Tone::primary, palette());
    accept_->setIcon(symbolIcon(SystemSymbol::checkmarkCircle, text));
    dismiss_->setIcon(symbolIcon(SystemSymbol::minusCircle, toneColor(Tone::destructive, palette())));
    reinstate_->setIcon(symbolIcon(SystemSymbol::arrowUturnBackwardCircle, text));
    review_->setIcon(symbolIcon(SystemSymbol::squareAndPencil, text));
    acceptAllVerified_->setIcon(symbolIcon(SystemSymbol::checkmarkSeal, text));
}

void InventorySelectionBar::showState()
{
    const InventoryViewModel::DecisionChoices choices =
        InventoryViewModel::choicesFor(model_.list().selectedDocuments());
    // One decision at a time: a large one is still being saved.
    const bool canDecide = !model_.isDeciding();
    accept_->setEnabled(canDecide && choices.accept);
    dismiss_->setEnabled(canDecide && choices.dismiss);
    reinstate_->setEnabled(canDecide && choices.reinstate);
    review_->setEnabled(canDecide && choices.review);
    acceptAllVerified_->setEnabled(canDecide && model_.list().canAcceptAllVerified());

    const std::optional<QString> results = model_.list().resultCountText();
    // With no active search the label is hidden and emptied, so its accessible name does not keep
    // a stale count.
    resultCount_->setVisible(results.has_value());
    resultCount_->setText(results.value_or(QString()));
    resultCount_->setAccessibleName(resultCount_->text());

    const bool anySelected = !model_.list().selection().isEmpty();
    selectedCount_->setVisible(anySelected);
    selectedCount_->setText(InventoryTexts::selectedCount(int(model_.list().selection().size())));
    selectedCount_->setAccessibleName(selectedCount_->text());
    // Exactly one of Deselect and Select All shows; Select All stays disabled while no row is
    // visible.
    deselect_->setVisible(anySelected);
    selectAll_->setVisible(!anySelected);
    selectAll_->setEnabled(!model_.list().visibleDocuments().empty());
}

void InventorySelectionBar::changeEvent(QEvent* event)
{
    // The base class handles the event first; only a palette change tints the icons again.
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        showIcons();
}

} // namespace quillbrae
