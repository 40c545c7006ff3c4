/*
 * Builds the rail: a scrolling column with the home entry, a divider, one entry per workspace in
 * allWorkbenchWorkspaces order, and the settings button at the bottom. Clicks only write to the
 * navigation model: home clears the selection and an entry opens its workspace. The model's
 * selectedWorkspaceChanged signal then calls showSelection, so the marks are read back from the
 * model and are not set on click. columnSection has to fill column_, home_ and entries_ before
 * applyTextSize and showSelection use them. applyTextSize runs once at construction and again on
 * each font change.
 */
#include "WorkbenchShell/WorkbenchWorkspaceRail.h"

#include "WorkbenchNavigation/WorkbenchNavigationModel.h"
#include "WorkbenchNavigation/WorkbenchPalette.h"
#include "WorkbenchNavigation/WorkspaceStyle.h"
#include "WorkbenchShell/WorkbenchEntryButton.h"
#include "WorkbenchShell/WorkbenchWorkspacePresentation.h"

#include <QBoxLayout>
#include <QEvent>
#include <QFrame>
#include <QScrollArea>
#include <QToolButton>

namespace quillbrae {
namespace {

// Sizes in pixels: the accessibility values replace the normal ones when the font counts as an
// accessibility text size.
constexpr int kRailWidth = 112;
constexpr int kAccessibilityRailWidth = 150;
constexpr int kColumnMinimumHeight = 580;
constexpr int kEntryMinimumHeight = 68;
constexpr int kAccessibilityEntryMinimumHeight = 76;
constexpr int kSettingsSize = 44;

// The platform's thin material: the window colour, a shade apart from the content beside it.
QColor thinMaterial(const QPalette& palette)
{
    const QColor window = palette.color(QPalette::Window);
    // For example, a light window with lightness 240 gives a colour about 4% darker, and a dark
    // one with lightness 40 gives one 15% lighter.
    return window.lightness() > 128 ? window.darker(104) : window.lighter(115);
}

} // namespace

WorkbenchWorkspaceRail::WorkbenchWorkspaceRail(WorkbenchNavigationModel& navigation, std::function<void()> openSettings,
                                               QWidget* parent)
    : QWidget(parent), navigation_(navigation), openSettings_(std::move(openSettings))
{
    setObjectName(QStringLiteral("WorkbenchWorkspaceRail"));
    setAccessibleName(tr("Workspaces"));
    useThinMaterial();

    QScrollArea* scroll = scrollSection();
    scroll->setWidget(columnSection());
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);

    // Applied once here, since no font change or selection signal has arrived yet.
    applyTextSize();
    showSelection();
    connect(&navigation_, &WorkbenchNavigationModel::selectedWorkspaceChanged, this,
            &WorkbenchWorkspaceRail::showSelection);
}

void WorkbenchWorkspaceRail::useThinMaterial()
{
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, thinMaterial(palette()));
    setPalette(background);
}

QScrollArea* WorkbenchWorkspaceRail::scrollSection()
{
    auto* scroll = new QScrollArea(this);
    // A resizable widget lets the column take the viewport's width; horizontal scrolling is off
    // because the rail's width is fixed.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The viewport is left unpainted, so the rail's thin material shows through behind the
    // entries.
    scroll->viewport()->setAutoFillBackground(false);
    return scroll;
}

QWidget* WorkbenchWorkspaceRail::columnSection()
{
    column_ = new QWidget;
    column_->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(column_);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(10);
    // The entries join the column's focus chain in the order they are added.
    addHomeEntry(*column);
    addWorkspaceEntries(*column);
    addSettingsEntry(*column);
    return column_;
}

void WorkbenchWorkspaceRail::addHomeEntry(QVBoxLayout& column)
{
    WorkbenchEntryButton::Style homeStyle;
    homeStyle.symbolWeight = QFont::DemiBold;
    homeStyle.titleAlwaysSemibold = true;
    homeStyle.spacing = 5;
    homeStyle.minimumHeight = 54;
    // Home has no workspace tint, so its selected fill is derived from the palette's highlight
    // colour.
    homeStyle.selectedFill = withOpacity(palette().color(QPalette::Highlight), 0.14);
    home_ = new WorkbenchEntryButton(SystemSymbol::sparkleMagnifyingGlass, tr("Talvik"), homeStyle);
    home_->setObjectName(QStringLiteral("rail-home"));
    home_->setAccessibleName(tr("Talvik workbench home"));
    // An empty selection is what makes the shell show the launch view.
    connect(home_, &QAbstractButton::clicked, this, [this] { navigation_.setSelectedWorkspace(std::nullopt); });
    column.addWidget(home_);

    column.addSpacing(2);
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    column.addWidget(divider);
    column.addSpacing(2);
}

void WorkbenchWorkspaceRail::addWorkspaceEntries(QVBoxLayout& column)
{
    for (const WorkbenchWorkspace workspace : allWorkbenchWorkspaces) {
        const WorkbenchWorkspacePresentation shown = presentation(workspace);
        WorkbenchEntryButton::Style style;
        style.selectedFill = withOpacity(shown.tint, 0.16);
        style.selectedBorder = withOpacity(shown.tint, 0.45);
        auto* entry = new WorkbenchEntryButton(shown.systemImage, shown.title, style);
        // Object names are "rail-" followed by the workspace's raw value.
        entry->setObjectName(QStringLiteral("rail-") + QString::fromLatin1(rawValue(workspace)));
        entry->setAccessibleDescription(shown.summary);
        // workspace is captured by value, so each entry opens its own workspace, not the loop's
        // last one.
        connect(entry, &QAbstractButton::clicked, this, [this, workspace] { navigation_.open(workspace); });
        // entries_ is what showSelection and applyTextSize walk; home and settings are not in it.
        entries_.emplace(workspace, entry);
        column.addWidget(entry);
    }
}

void WorkbenchWorkspaceRail::addSettingsEntry(QVBoxLayout& column)
{
    column.addSpacing(16);
    // The stretch pushes the settings button to the bottom whenever the column is taller than its
    // entries.
    column.addStretch(1);
    auto* settings = new QToolButton;
    settings->setObjectName(QStringLiteral("rail-settings"));
    settings->setAutoRaise(true);
    settings->setToolButtonStyle(Qt::ToolButtonIconOnly);
    settings->setText(tr("Settings"));
    settings->setToolTip(tr("Settings"));
    settings->setAccessibleName(tr("Settings"));
    settings->setFixedSize(kSettingsSize, kSettingsSize);
    // The icon matches the line height of the title3 text style in the rail's font at build time.
    const int iconSize = QFontMetrics(textStyleFont(font(), TextStyle::title3)).height();
    settings->setIcon(symbolIcon(SystemSymbol::gearshape, foregroundColor(palette(), ForegroundStyle::secondary)));
    settings->setIconSize(QSize(iconSize, iconSize));
    connect(settings, &QToolButton::clicked, this, [this] {
        // Guard: calling an empty std::function throws bad_function_call, and the rail can be
        // built with an empty callback.
        if (openSettings_)
            openSettings_();
    });
    settings_ = settings;
    column.addWidget(settings, 0, Qt::AlignHCenter);
}

int WorkbenchWorkspaceRail::railWidth() const
{
    return isAccessibilityTextSize(font()) ? kAccessibilityRailWidth : kRailWidth;
}

void WorkbenchWorkspaceRail::showSelection()
{
    const auto& selected = navigation_.selectedWorkspace();
    // Exactly one entry ends up selected: home when the model has no selection, otherwise the
    // entry equal to it.
    home_->setSelected(!selected);
    for (const auto& [workspace, entry] : entries_)
        entry->setSelected(selected == workspace);
}

void WorkbenchWorkspaceRail::applyTextSize()
{
    const bool large = isAccessibilityTextSize(font());
    setFixedWidth(railWidth());
    // At normal text sizes the column stays at least 580 px high, so a shorter window scrolls the
    // rail rather than squeezing it; large text drops that floor and leaves the height to the
    // entries' own minimums.
    column_->setMinimumHeight(large ? 0 : kColumnMinimumHeight);
    for (const auto& [workspace, entry] : entries_)
        entry->setMinimumEntryHeight(large ? kAccessibilityEntryMinimumHeight : kEntryMinimumHeight);
}

void WorkbenchWorkspaceRail::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // A font set on an ancestor, such as the shell, propagates here as a FontChange, so the rail
    // resizes with it.
    if (event->type() == QEvent::FontChange)
        applyTextSize();
}

} // namespace quillbrae
