/*
 * Builds the navigation lab: a header, then two treatment cards, each holding a title, a verdict
 * and a framed working preview. Each preview makes one button per workspace through
 * workspaceButton, plus a WorkspacePanel. Pressing a button writes its workspace into the
 * selection it was bound to (railSelection_ or tabSelection_) and calls showSelections, which
 * marks the matching buttons and refills both panels. Both previews must be built before
 * showSelections runs, since it reaches the panels through railPanel_ and tabPanel_. applyTextSize
 * runs at construction and on every font change, and turns the row of cards into a column at
 * accessibility text sizes.
 */
#include "WorkbenchShell/WorkbenchShellDesignLabView.h"

#include "Capture/CaptureLabels.h"
#include "WorkbenchNavigation/WorkbenchPalette.h"
#include "WorkbenchNavigation/WorkspaceStyle.h"
#include "WorkbenchShell/WorkbenchEntryButton.h"
#include "WorkbenchShell/WorkbenchWorkspacePresentation.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>

namespace quillbrae {
namespace {

// The view's minimum size is 1040 wide with the cards side by side, 680 wide when they are
// stacked, and 700 tall in both cases; applyTextSize picks the width.
constexpr int kMinimumWidth = 1040;
constexpr int kAccessibilityMinimumWidth = 680;
constexpr int kMinimumHeight = 700;
// The rail keeps this fixed width whatever the card's width is.
constexpr int kRailWidth = 112;
// Both the rail and each placeholder panel are at least this tall.
constexpr int kPreviewMinimumHeight = 390;
constexpr int kDetailMinimumHeight = 42;

// The platform's thin material: the window colour, a shade apart from the content beside it.
QColor thinMaterial(const QPalette& palette)
{
    const QColor window = palette.color(QPalette::Window);
    // Lightness above 128 counts as a light palette, which is darkened slightly (darker(104)); a
    // dark palette is lightened by 15% instead.
    return window.lightness() > 128 ? window.darker(104) : window.lighter(115);
}

QWidget* filled(QWidget* widget, const QColor& colour)
{
    // The widget paints its Window colour as its background. It is returned so the call can wrap a
    // new widget inside an expression.
    widget->setAutoFillBackground(true);
    QPalette background = widget->palette();
    background.setColor(QPalette::Window, colour);
    widget->setPalette(background);
    return widget;
}

// A preview clipped to a rounded rectangle, with a thin border just inside it.
class PreviewFrame final : public QWidget {
public:
    explicit PreviewFrame(QWidget* preview)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(preview);
        // The border is created after the preview is added and is not part of the layout, so
        // resizeEvent sizes and raises it by hand.
        border_ = new Border(this);
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 14, 14);
        // The mask clips the frame and the preview inside it to the rounded shape. It depends on
        // the size, so it is rebuilt on every resize, and it goes through a polygon because a
        // QRegion holds no curves.
        setMask(QRegion(shape.toFillPolygon().toPolygon()));
        // Raised after it is resized so the border stays drawn above the preview.
        border_->setGeometry(rect());
        border_->raise();
    }

private:
    // Drawn over the preview, letting every press through.
    class Border final : public QWidget {
    public:
        explicit Border(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

    protected:
        void paintEvent(QPaintEvent*) override
        {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            // A 1-pixel line in the secondary colour at 0.2 opacity, inset half a pixel, with the
            // same 14-pixel radius as the mask so it follows the clipped edge.
            painter.setPen(QPen(withOpacity(foregroundColor(palette(), ForegroundStyle::secondary), 0.2), 1));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
        }
    };

    Border* border_;
};

// The placeholder panel of one workspace: its symbol, title and summary, and at the bottom the
// note that the workspace keeps its own navigation.
class WorkspacePanel final : public QWidget {
public:
    WorkspacePanel()
    {
        // The panel fills itself with the Base colour, like content beside the rail's material.
        filled(this, palette().color(QPalette::Base));
        setMinimumHeight(kPreviewMinimumHeight);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(22, 22, 22, 22);
        column->setSpacing(12);
        symbol_ = new QLabel;
        symbol_->setObjectName(QStringLiteral("panel-symbol"));
        column->addWidget(symbol_, 0, Qt::AlignLeft);
        title_ = captureTextLabel(QString(), textStyleFont(font(), TextStyle::title, QFont::DemiBold),
                                  foregroundColor(palette(), ForegroundStyle::primary));
        title_->setObjectName(QStringLiteral("panel-title"));
        column->addWidget(title_);
        summary_ = captureTextLabel(QString(), textStyleFont(font(), TextStyle::callout),
                                    foregroundColor(palette(), ForegroundStyle::secondary));
        summary_->setObjectName(QStringLiteral("panel-summary"));
        column->addWidget(summary_);
        column->addStretch(1);
        // The string is translated under the lab view's context explicitly, because this class has
        // no Q_OBJECT and so has no translation context of its own.
        auto* footnote = captureSymbolLabel(
            SystemSymbol::sidebarLeading,
            QCoreApplication::translate("WorkbenchShellDesignLabView",
                                        "Workspace content remains independently navigable"),
            textStyleFont(font(), TextStyle::caption), foregroundColor(palette(), ForegroundStyle::secondary));
        footnote->setObjectName(QStringLiteral("footnote"));
        column->addWidget(footnote);
    }

    void setWorkspace(WorkbenchWorkspace workspace)
    {
        const WorkbenchWorkspacePresentation shown = presentation(workspace);
        // The symbol is as tall as one largeTitle line.
        const int size = QFontMetrics(textStyleFont(font(), TextStyle::largeTitle)).height();
        symbol_->setPixmap(symbolPixmap(shown.systemImage, shown.tint, size, symbol_->devicePixelRatioF()));
        // Screen readers read the workspace title for the symbol image.
        symbol_->setAccessibleName(shown.title);
        title_->setText(shown.title);
        summary_->setText(shown.summary);
        // Holds the last workspace shown; it stays filesMedia until setWorkspace is called.
        workspace_ = workspace;
    }

    WorkbenchWorkspace workspace() const { return workspace_; }

private:
    QLabel* symbol_;
    QLabel* title_;
    QLabel* summary_;
    WorkbenchWorkspace workspace_ = WorkbenchWorkspace::filesMedia;
};

} // namespace

WorkbenchShellDesignLabView::WorkbenchShellDesignLabView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("WorkbenchShellDesignLabView"));
    // The whole view is filled with the workbench window background, which shows through the
    // scroll area and the page.
    filled(this, WorkbenchPalette::windowBackground());
    auto* scroll = new QScrollArea(this);
    // With widgetResizable, the page follows the viewport's width, so the cards share the
    // available width.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->viewport()->setAutoFillBackground(false);
    auto* page = new QWidget;
    page->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(28, 28, 28, 28);
    column->setSpacing(24);
    column->addWidget(makeHeader());
    // The cards start side by side; applyTextSize may turn this layout into a column.
    cards_ = new QBoxLayout(QBoxLayout::LeftToRight);
    cards_->setSpacing(18);
    // The card titles and details are the treatments' names and verdicts, written as they are.
    cards_->addWidget(treatmentCard(QStringLiteral("A \u00B7 Instrument Rail"),
                                    QStringLiteral("Recommended. Workspaces stay visible without competing with each "
                                                   "workspace's own sidebar."),
                                    instrumentRailPreview()),
                      1, Qt::AlignTop);
    // Stretch 1 on both cards gives each half the row when they stand side by side.
    cards_->addWidget(treatmentCard(QStringLiteral("B \u00B7 Header Tabs"),
                                    QStringLiteral("Challenger. More horizontal space, but the global level can blur "
                                                   "into workspace navigation."),
                                    headerTabsPreview()),
                      1, Qt::AlignTop);
    column->addLayout(cards_);
    column->addStretch();
    scroll->setWidget(page);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
    // Sets the starting direction and minimum size from the font the view has at construction.
    applyTextSize();
    // This must follow the building of both previews, because it casts railPanel_ and tabPanel_,
    // which stay null until then.
    showSelections();
}

QWidget* WorkbenchShellDesignLabView::makeHeader()
{
    auto* header = new QWidget;
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(captureTextLabel(tr("Workbench Navigation Lab"),
                                       textStyleFont(font(), TextStyle::largeTitle, QFont::DemiBold),
                                       foregroundColor(palette(), ForegroundStyle::primary)));
    column->addWidget(captureTextLabel(tr("Two navigation treatments for the same three workspaces. This prototype "
                                          "changes no files and starts no processing."),
                                       textStyleFont(font(), TextStyle::title3),
                                       foregroundColor(palette(), ForegroundStyle::secondary)));
    auto* mark = captureSymbolLabel(SystemSymbol::checkmarkShield, tr("Navigation prototype \u00B7 No files changed"),
                                    textStyleFont(font(), TextStyle::callout, QFont::Medium),
                                    foregroundColor(palette(), ForegroundStyle::primary));
    mark->setObjectName(QStringLiteral("read-only-mark"));
    // Keeps the mark's text on one line, so with AlignLeft the mark is only as wide as its text.
    mark->findChild<QLabel*>(QStringLiteral("text"))->setWordWrap(false);
    column->addWidget(mark, 0, Qt::AlignLeft);
    return header;
}

QWidget* WorkbenchShellDesignLabView::treatmentCard(const QString& title, const QString& detail, QWidget* preview)
{
    auto* card = new QWidget;
    // Screen readers get the card's title as the name of the whole card.
    card->setAccessibleName(title);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* titleLabel = captureTextLabel(title, textStyleFont(font(), TextStyle::title2, QFont::DemiBold),
                                        foregroundColor(palette(), ForegroundStyle::primary));
    titleLabel->setObjectName(QStringLiteral("card-title"));
    column->addWidget(titleLabel);
    auto* detailLabel = captureTextLabel(detail, textStyleFont(font(), TextStyle::callout),
                                         foregroundColor(palette(), ForegroundStyle::secondary));
    detailLabel->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    // The verdict reserves at least 42 pixels, with its text pinned to the top left when the label
    // is taller than the text.
    detailLabel->setMinimumHeight(kDetailMinimumHeight);
    column->addWidget(detailLabel);
    column->addWidget(new PreviewFrame(preview));
    return card;
}

WorkbenchEntryButton* WorkbenchShellDesignLabView::workspaceButton(WorkbenchWorkspace workspace,
                                                                   WorkbenchWorkspace& selection, bool vertical)
{
    const WorkbenchWorkspacePresentation shown = presentation(workspace);
    WorkbenchEntryButton::Style style;
    style.vertical = vertical;
    style.symbolStyle = TextStyle::caption;
    style.symbolWeight = QFont::Normal;
    style.titleStyle = TextStyle::caption;
    style.spacing = 5;
    // Rail buttons are at least 68 pixels tall and tab buttons at least 34; the tests check both
    // heights.
    style.minimumHeight = vertical ? 68 : 34;
    style.horizontalPadding = 6;
    style.cornerRadius = 9;
    // A selected button shows its workspace's tint at 16% opacity. No selectedBorder is set, so no
    // border is drawn.
    style.selectedFill = withOpacity(shown.tint, 0.16);
    auto* button = new WorkbenchEntryButton(shown.systemImage, shown.title, style);
    // The object name is "rail-" or "tab-" followed by the workspace's raw value.
    button->setObjectName((vertical ? QStringLiteral("rail-") : QStringLiteral("tab-"))
                          + QString::fromLatin1(rawValue(workspace)));
    // The button's only act: its workspace becomes the selection it belongs to.
    connect(button, &QAbstractButton::clicked, this, [this, workspace, &selection] {
        // selection refers to railSelection_ or tabSelection_, both members of this view. The
        // connection has this view as its context, so the reference is used only while the view
        // exists. Each button writes only the selection of its own preview.
        selection = workspace;
        // A press does not toggle the checked state, because WorkbenchEntryButton's nextCheckState
        // does nothing; only showSelections sets it, so pressing the selected button again leaves
        // it selected.
        showSelections();
    });
    return button;
}

QWidget* WorkbenchShellDesignLabView::instrumentRailPreview()
{
    auto* preview = new QWidget;
    auto* row = new QHBoxLayout(preview);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* rail = filled(new QWidget, thinMaterial(palette()));
    rail->setObjectName(QStringLiteral("preview-rail"));
    rail->setFixedWidth(kRailWidth);
    rail->setMinimumHeight(kPreviewMinimumHeight);
    auto* buttons = new QVBoxLayout(rail);
    buttons->setContentsMargins(10, 10, 10, 10);
    buttons->setSpacing(8);
    for (const WorkbenchWorkspace workspace : allWorkbenchWorkspaces) {
        // Rail buttons are bound to railSelection_ and are vertical: the symbol stands above the
        // title.
        auto* button = workspaceButton(workspace, railSelection_, true);
        railButtons_.emplace(workspace, button);
        buttons->addWidget(button);
    }
    // The trailing stretch keeps the buttons at the top of the rail.
    buttons->addStretch(1);
    row->addWidget(rail);
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Sunken);
    row->addWidget(divider);
    railPanel_ = new WorkspacePanel;
    railPanel_->setObjectName(QStringLiteral("rail-panel"));
    // Stretch 1 lets the panel take all the width left beside the rail and the divider.
    row->addWidget(railPanel_, 1);
    return preview;
}

QWidget* WorkbenchShellDesignLabView::headerTabsPreview()
{
    auto* preview = new QWidget;
    auto* column = new QVBoxLayout(preview);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = filled(new QWidget, thinMaterial(palette()));
    bar->setObjectName(QStringLiteral("preview-tabs"));
    auto* buttons = new QHBoxLayout(bar);
    buttons->setContentsMargins(10, 10, 10, 10);
    buttons->setSpacing(6);
    for (const WorkbenchWorkspace workspace : allWorkbenchWorkspaces) {
        auto* button = workspaceButton(workspace, tabSelection_, false);
        tabButtons_.emplace(workspace, button);
        // Stretch 1 on each tab gives the three tabs equal shares of the bar's width.
        buttons->addWidget(button, 1);
    }
    column->addWidget(bar);
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    column->addWidget(divider);
    tabPanel_ = new WorkspacePanel;
    tabPanel_->setObjectName(QStringLiteral("tab-panel"));
    // The panel takes all the height left under the bar and the divider.
    column->addWidget(tabPanel_, 1);
    return preview;
}

void WorkbenchShellDesignLabView::showSelections()
{
    // Checks only the button whose workspace matches the selection and clears every other button
    // in the same map.
    for (const auto& [workspace, button] : railButtons_)
        button->setSelected(workspace == railSelection_);
    for (const auto& [workspace, button] : tabButtons_)
        button->setSelected(workspace == tabSelection_);
    // The static_cast holds because both previews create these panels as WorkspacePanel.
    static_cast<WorkspacePanel*>(railPanel_)->setWorkspace(railSelection_);
    static_cast<WorkspacePanel*>(tabPanel_)->setWorkspace(tabSelection_);
}

bool WorkbenchShellDesignLabView::cardsSideBySide() const
{
    // Returns true unless applyTextSize has stacked the cards.
    return cards_->direction() == QBoxLayout::LeftToRight;
}

void WorkbenchShellDesignLabView::applyTextSize()
{
    const bool large = isAccessibilityTextSize(font());
    // At accessibility text sizes, card B moves below card A.
    cards_->setDirection(large ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    // Side by side, each card is aligned to the top so the shorter card does not stretch to match
    // the taller one. When stacked, the alignment is cleared so each card spans the column's
    // width. Items that are not widgets return null from widget() and are skipped.
    for (int index = 0; index < cards_->count(); ++index)
        if (QWidget* card = cards_->itemAt(index)->widget())
            cards_->setAlignment(card, large ? Qt::Alignment() : Qt::AlignTop);
    // Stacked cards need less width, so the minimum width drops from 1040 to 680; the minimum
    // height stays 700.
    setMinimumSize(large ? kAccessibilityMinimumWidth : kMinimumWidth, kMinimumHeight);
}

void WorkbenchShellDesignLabView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // A font change, whether set on the view or inherited from its parent, is checked again for
    // accessibility size.
    if (event->type() == QEvent::FontChange)
        applyTextSize();
}

} // namespace quillbrae
