/*
 * Builds and refreshes the inventory screen's top row. The constructor makes every control and
 * wires buttons and menu actions straight to the view model or to its run controller. It nests two
 * StackingRowLayouts so that the name line, the search slot and the action row can stack on a
 * narrow window. showState reads the model after each changed signal and sets visibility,
 * progress, enabled state and help text. showIcons colours the symbol icons from the current
 * palette and runs again on every palette change, while placeSearchField later drops the screen's
 * search field into a slot made here.
 */
#include "Library/InventoryHeaderBar.h"

#include "Foundation/BatchEntity.h"
#include "Foundation/SystemSymbol.h"
#include "Library/ActivitySpinner.h"
#include "Library/ControlHelp.h"
#include "Library/InventoryViewModel.h"
#include "Library/StackingRowLayout.h"
#include "Resolution/SheetStyle.h"

#include "Citation/CitationExportFormat.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>

namespace quillbrae {
namespace {

constexpr int kProgressWidth = 72;
constexpr int kRowSpacing = 8;
// A longer name scrolls within its field.
constexpr int kLongestNameWidth = 320;
// The lookup bar runs from 0 to this many steps, so a fractional progress of 0.375 shows as value
// 375.
constexpr int kProgressSteps = 1000;

// A push button for the action row, named for accessibility after its own text; turning
// auto-default off keeps a focused button from becoming the one that Enter presses.
QPushButton* actionButton(const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setAccessibleName(text);
    button->setAutoDefault(false);
    return button;
}

} // namespace

// Members are built in their declaration order, so model_ exists before makeNameField connects to
// it, and both menus are built after the buttons; export_ and more_ are made in the body once the
// menus exist.
InventoryHeaderBar::InventoryHeaderBar(InventoryViewModel& model, QWidget* parent)
    : QWidget(parent), model_(model), name_(makeNameField()), spinner_(new ActivitySpinner(this)),
      stopResolution_(makeIconButton(tr("Stop Resolution"), tr("Stop resolving after the current request"))),
      lookupProgress_(new QProgressBar(this)), lookupCount_(plainLabel({}, font(), Tone::secondary, this)),
      cancelLookup_(makeIconButton(tr("Cancel Lookup"), tr("Cancel catalog lookups"))),
      rename_(actionButton(tr("Rename in Place\u2026"), this)),
      consolidate_(actionButton(tr("Consolidate to Library"), this)),
      resolve_(actionButton(tr("Resolve Remaining\u2026"), this)), exportMenu_(new QMenu(tr("Export"), this)),
      moreMenu_(new QMenu(tr("More"), this))
{
    spinner_->setAccessibleName(tr("Working"));
    stopResolution_->setObjectName(QStringLiteral("stopResolution"));
    cancelLookup_->setObjectName(QStringLiteral("cancelLookup"));
    lookupProgress_->setObjectName(QStringLiteral("lookupProgress"));
    lookupProgress_->setAccessibleName(tr("Catalog lookup progress"));
    lookupProgress_->setRange(0, kProgressSteps);
    lookupProgress_->setTextVisible(false);
    lookupProgress_->setFixedWidth(kProgressWidth);
    lookupCount_->setObjectName(QStringLiteral("lookupCount"));
    lookupCount_->setWordWrap(false);
    rename_->setObjectName(QStringLiteral("renameInPlace"));
    consolidate_->setObjectName(QStringLiteral("consolidateToLibrary"));
    resolve_->setObjectName(QStringLiteral("resolveRemaining"));

    // One export action per format, each lambda holding its own format by value, so a click
    // exports the accepted documents in that format.
    for (const CitationExportFormat format : CitationExportFormat::allCases()) {
        QAction* action = exportMenu_->addAction(QString::fromUtf8(format.displayName()));
        connect(action, &QAction::triggered, this, [this, format] { model_.exportAccepted(format); });
    }
    // This is the More menu's first action, and showState finds it again through
    // actions().front(), so an action added ahead of it would take its place there.
    QAction* rerun = moreMenu_->addAction(tr("Re-run Lookups"));
    rerun->setObjectName(QStringLiteral("rerunLookups"));
    connect(rerun, &QAction::triggered, &model_, &InventoryViewModel::rerunLookups);
    export_ = makeMenuButton(tr("Export"), exportMenu_);
    export_->setObjectName(QStringLiteral("export"));
    more_ = makeMenuButton(tr("More"), moreMenu_);
    more_->setObjectName(QStringLiteral("more"));

    // Stopping and cancelling go to the run controller, while the batch actions go to the view
    // model.
    connect(stopResolution_, &QToolButton::clicked, &model_.runs(), &InventoryRunController::stopResolution);
    connect(cancelLookup_, &QToolButton::clicked, &model_.runs(), &InventoryRunController::cancelLookup);
    connect(rename_, &QPushButton::clicked, &model_, &InventoryViewModel::requestRename);
    connect(consolidate_, &QPushButton::clicked, &model_, &InventoryViewModel::requestConsolidation);
    connect(resolve_, &QPushButton::clicked, &model_, &InventoryViewModel::requestResolution);
    applyProminence(*rename_);

    // The name with what is running, the search field, then the actions; on a narrow window the
    // actions take a line of their own, and the search field one below the name when the two do
    // not fit beside each other.
    auto* nameAndWork = new QWidget(this);
    // The name and the running-work indicators share one line, and the name takes all the spare
    // width through its stretch factor.
    auto* nameRow = new QHBoxLayout(nameAndWork);
    nameRow->setContentsMargins(0, 0, 0, 0);
    nameRow->addWidget(name_, 1);
    nameRow->addSpacing(12);
    for (QWidget* running :
         std::initializer_list<QWidget*>{spinner_, stopResolution_, lookupProgress_, lookupCount_, cancelLookup_})
        nameRow->addWidget(running);
    searchSlot_ = new QWidget(this);
    // The slot's layout starts empty; placeSearchField fills it later, so the slot must exist
    // before that call.
    new QHBoxLayout(searchSlot_);
    searchSlot_->layout()->setContentsMargins(0, 0, 0, 0);
    auto* title = new QWidget(this);
    auto* titleLayout = new StackingRowLayout(nameAndWork, searchSlot_, title);
    titleLayout->setSpacing(kRowSpacing);
    // Height-for-width lets the parent layout ask for more height when this row stacks into two
    // lines at a narrow width.
    QSizePolicy titlePolicy = title->sizePolicy();
    titlePolicy.setHeightForWidth(true);
    title->setSizePolicy(titlePolicy);
    auto* actions = new QWidget(this);
    auto* actionRow = new QHBoxLayout(actions);
    actionRow->setContentsMargins(0, 0, 0, 0);
    for (QWidget* action : std::initializer_list<QWidget*>{rename_, consolidate_, resolve_, export_, more_})
        actionRow->addWidget(action);
    // The outer stack puts the title block beside the actions, or above them when both do not fit.
    auto* layout = new StackingRowLayout(title, actions, this);
    layout->setSpacing(kRowSpacing);
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    // Icons are set first, then the state; the connection keeps the state current with every later
    // change to the model.
    showIcons();
    connect(&model_, &InventoryViewModel::changed, this, &InventoryHeaderBar::showState);
    showState();
}

void InventoryHeaderBar::placeSearchField(QWidget* search)
{
    // addWidget reparents the field into the slot; a second call would add a second widget beside
    // the first.
    searchSlot_->layout()->addWidget(search);
}

QLineEdit* InventoryHeaderBar::makeNameField()
{
    // A frameless field in the sheet's title font with a transparent base, so that it reads as a
    // title while staying editable.
    auto* field = new QLineEdit(this);
    field->setObjectName(QStringLiteral("batchName"));
    field->setAccessibleName(tr("Batch name"));
    field->setPlaceholderText(tr("Batch name"));
    field->setFrame(false);
    field->setFont(sheetTitleFont(font()));
    QPalette plain = field->palette();
    plain.setColor(QPalette::Base, Qt::transparent);
    field->setPalette(plain);
    // textEdited fires only for user edits, not for setText, so showState's updates are not sent
    // back to the model; editingFinished saves on Enter or when focus leaves.
    connect(field, &QLineEdit::textEdited, this, [this](const QString& text) { model_.setBatchName(text); });
    connect(field, &QLineEdit::editingFinished, this, [this] { model_.saveBatchName(); });
    return field;
}

QToolButton* InventoryHeaderBar::makeIconButton(const QString& name, const QString& help)
{
    // Icon-only, but the text is still set so that the button keeps a name behind its icon.
    auto* button = new QToolButton(this);
    button->setAccessibleName(name);
    button->setText(name);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setAutoRaise(true);
    setHelpText(*button, help);
    return button;
}

QToolButton* InventoryHeaderBar::makeMenuButton(const QString& name, QMenu* menu)
{
    // InstantPopup opens the menu on press, with no separate arrow part.
    auto* button = new QToolButton(this);
    button->setText(name);
    button->setAccessibleName(name);
    button->setMenu(menu);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    return button;
}

void InventoryHeaderBar::showIcons()
{
    // Icons are tinted from the palette as it stands, and the rename icon from its own button-text
    // colour; without the repaint in changeEvent they would keep the old colours after a theme
    // change.
    const QColor text = toneColor(Tone::primary, palette());
    const QColor secondary = toneColor(Tone::secondary, palette());
    stopResolution_->setIcon(symbolIcon(SystemSymbol::xmarkCircle, secondary));
    cancelLookup_->setIcon(symbolIcon(SystemSymbol::xmarkCircle, secondary));
    rename_->setIcon(symbolIcon(SystemSymbol::pencilLine, rename_->palette().color(QPalette::ButtonText)));
    consolidate_->setIcon(symbolIcon(SystemSymbol::folderBadgePlus, text));
    resolve_->setIcon(symbolIcon(SystemSymbol::sparkleMagnifyingGlass, text));
    export_->setIcon(symbolIcon(SystemSymbol::squareAndArrowUp, text));
    more_->setIcon(symbolIcon(SystemSymbol::ellipsisCircle, text));
}

void InventoryHeaderBar::showState()
{
    const InventoryRunController& runs = model_.runs();
    // While the field has focus the model's name is not written back, so what the user is typing
    // is never replaced.
    if (!name_->hasFocus() && name_->text() != model_.batch()->name())
        name_->setText(model_.batch()->name());
    // The whole name stays readable, up to a point: the rows around it make way rather than cut it.
    const int nameWidth =
        name_->fontMetrics().horizontalAdvance(name_->text()) + 2 * name_->fontMetrics().averageCharWidth();
    name_->setMinimumWidth(std::min(nameWidth, kLongestNameWidth));

    // The spinner covers consolidation and remote resolution; enrichment shows its own progress
    // bar, count and cancel button instead.
    spinner_->setVisible(runs.isConsolidating() || runs.isResolvingRemote());
    stopResolution_->setVisible(runs.isResolvingRemote());
    lookupProgress_->setVisible(runs.isEnriching());
    lookupCount_->setVisible(runs.isEnriching());
    cancelLookup_->setVisible(runs.isEnriching());
    lookupProgress_->setValue(int(runs.enrichmentProgress() * kProgressSteps));
    lookupCount_->setText(runs.lookupProgressText());
    // As wide as the count will ever read in this run, so that the row does not shift as it counts.
    lookupCount_->setMinimumWidth(lookupCount_->fontMetrics().horizontalAdvance(runs.lookupProgressText(true)));
    lookupProgress_->setAccessibleDescription(runs.lookupProgressText());

    // Each action takes its enabled state and help text from the model's control state, so the
    // help shows even on a disabled action.
    const auto apply = [](QWidget& control, const InventoryViewModel::Control& state) {
        control.setEnabled(state.isEnabled);
        setHelpText(control, state.help);
    };
    apply(*rename_, model_.renameControl());
    apply(*consolidate_, model_.consolidateControl());
    apply(*resolve_, model_.resolveControl());
    apply(*export_, model_.exportControl());
    setHelpText(*more_, model_.moreHelp());
    // front() is the re-run action added in the constructor.
    moreMenu_->actions().front()->setEnabled(runs.canRerunLookups());
}

void InventoryHeaderBar::changeEvent(QEvent* event)
{
    // The base class handles the event first; only a palette change needs the icons repainted.
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        showIcons();
}

} // namespace quillbrae
