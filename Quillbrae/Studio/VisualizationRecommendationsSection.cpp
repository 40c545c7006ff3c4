/*
 * Lists the recommender's presets as clickable rows and shows which one the edited chart uses.
 * Each VisualizationRecommendationRow is a flat push button that paints its own rounded highlight
 * and a status symbol. Its look depends on selected_, the enabled state, hover, press and the
 * palette. On every model change, the section rebuilds its rows only when the state's
 * recommendation list differs from its copy in shown_. It then marks as selected each row whose
 * template equals the state's selected template. Clicking an enabled row applies that
 * recommendation to the state through editState.
 */
#include "Studio/VisualizationRecommendationsSection.h"

#include "Studio/StudioControls.h"
#include "Studio/VisualizationStudioModel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QVBoxLayout>

namespace quillbrae {

namespace {

// Rows whose text is shorter than this are still given this height, as a steady click target.
constexpr int kMinimumRowHeight = 44;
constexpr int kSymbolSize = 18;

QString plain(const std::string& text)
{
    return QString::fromStdString(text);
}

} // namespace

VisualizationRecommendationRow::VisualizationRecommendationRow(const VisualizationRecommendation& recommendation,
                                                               QWidget* parent)
    : QPushButton(parent), recommendation_(recommendation), symbol_(new QLabel(this))
{
    // Not auto-default, so the row never becomes the default button that Return presses.
    setFlat(true);
    setAutoDefault(false);
    // Hover events are needed for underMouse() to reflect the pointer, and paintEvent uses that
    // for the hover tint.
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    // A disabled row emits no clicks, so a preset that does not fit is never applied from here.
    setEnabled(recommendation.isCompatible);
    // Screen readers hear what a click would do. For an unavailable preset they hear the stated
    // reason, or a generic line when no reason is given.
    setAccessibleDescription(recommendation.isCompatible
                                 ? tr("Selects this preset and fills suggested mappings for review")
                                 : (recommendation.incompatibilityReason ? plain(*recommendation.incompatibilityReason)
                                                                         : tr("This preset is unavailable")));

    symbol_->setFixedSize(kSymbolSize, kSymbolSize);
    auto* details = new QVBoxLayout;
    details->setSpacing(4);
    details->addWidget(studioLabel(plain(recommendation.name), StudioTextStyle::headline, this));
    QLabel* reason = studioLabel(plain(recommendation.reason), StudioTextStyle::caption, this);
    useSecondaryColour(*reason);
    details->addWidget(reason);
    if (recommendation.incompatibilityReason) {
        auto* unavailable = new StudioNotice(StudioSymbol::xmarkCircle, QColor(), StudioTextStyle::caption2, this);
        unavailable->setText(plain(*recommendation.incompatibilityReason));
        details->addWidget(unavailable);
    }
    QStringList needs;
    // Channels are listed in requiredMappings order and joined with ", ". An empty list still
    // shows the "Needs:" label with nothing after it.
    for (const VisualizationChannel channel : recommendation.requiredMappings)
        needs << QString::fromLatin1(rawValue(channel));
    details->addWidget(
        studioLabel(tr("Needs: %1").arg(needs.join(QStringLiteral(", "))), StudioTextStyle::caption2, this));
    if (recommendation.privacyWarning) {
        auto* privacy = new StudioNotice(StudioSymbol::handRaised, QColor(), StudioTextStyle::caption2, this);
        privacy->setText(plain(*recommendation.privacyWarning));
        details->addWidget(privacy);
    }
    if (recommendation.performanceWarning) {
        auto* performance = new StudioNotice(StudioSymbol::speedometer, QColor(), StudioTextStyle::caption2, this);
        performance->setText(plain(*recommendation.performanceWarning));
        details->addWidget(performance);
    }

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(10);
    // The symbol sits at the top beside the text. The details column takes all spare width through
    // stretch 1.
    layout->addWidget(symbol_, 0, Qt::AlignTop);
    layout->addLayout(details, 1);
    setAccessibleName(plain(recommendation_.name));
    paintSymbol();
}

void VisualizationRecommendationRow::setSelected(bool selected)
{
    // refresh calls this for every row on every model change, so an unchanged value returns early
    // without a repaint.
    if (selected == selected_)
        return;
    selected_ = selected;
    const QString name = plain(recommendation_.name);
    // The selection is otherwise only painted, so it is also spoken through the accessible name.
    setAccessibleName(selected ? tr("%1, selected").arg(name) : name);
    paintSymbol();
    update();
}

QSize VisualizationRecommendationRow::sizeHint() const
{
    const QSize content = layout()->sizeHint();
    // For example, content 30 px high gives a hint of 44. Content 60 px high keeps 60.
    return {content.width(), std::max(content.height(), kMinimumRowHeight)};
}

QSize VisualizationRecommendationRow::minimumSizeHint() const
{
    const QSize content = layout()->minimumSize();
    return {content.width(), std::max(content.height(), kMinimumRowHeight)};
}

void VisualizationRecommendationRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the 1 px outline inside the widget so it is not clipped.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor fill = palette().color(QPalette::Highlight);
    // Highlight alphas: selected 0.16, or 0.26 while pressed. Unselected but enabled 0.07 on
    // hover, or 0.14 while pressed. A disabled or idle unselected row draws no fill.
    if (selected_)
        fill.setAlphaF(isDown() ? 0.26F : 0.16F);
    else if (isEnabled() && (isDown() || underMouse()))
        fill.setAlphaF(isDown() ? 0.14F : 0.07F);
    else
        fill = Qt::transparent;
    painter.setPen(selected_ ? QPen(palette().color(QPalette::Highlight), 1) : Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(box, 6, 6);
    // This paint event replaces the button's own drawing, so the keyboard focus frame has to be
    // drawn here, 2 px inside the edge.
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = rect().adjusted(2, 2, -2, -2);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}

void VisualizationRecommendationRow::changeEvent(QEvent* event)
{
    // The base class runs first so the new palette and enabled state are in effect when the symbol
    // is recoloured.
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::EnabledChange)
        paintSymbol();
}

void VisualizationRecommendationRow::paintSymbol()
{
    // Disabled takes precedence over selected, and selected over the normal secondary colour.
    const QColor colour = !isEnabled() ? palette().color(QPalette::Disabled, QPalette::WindowText)
        : selected_                    ? palette().color(QPalette::Highlight)
                                       : secondaryTextColour(*this);
    // Passing the device pixel ratio gives a pixmap at the screen's real resolution for the 18 px
    // symbol.
    symbol_->setPixmap(studioSymbolPixmap(selected_ ? StudioSymbol::checkmarkCircleFill : StudioSymbol::circle, colour,
                                          kSymbolSize, devicePixelRatioF()));
}

VisualizationRecommendationsSection::VisualizationRecommendationsSection(VisualizationStudioModel& model,
                                                                         QWidget* parent)
    : QWidget(parent), model_(model), layout_(new QVBoxLayout(this))
{
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(16);
    // The heading is added once and never removed; rows are always appended below it.
    layout_->addWidget(studioHeading(tr("Recommendations"), this));
    connect(&model_, &VisualizationStudioModel::changed, this, &VisualizationRecommendationsSection::refresh);
    refresh();
}

void VisualizationRecommendationsSection::refresh()
{
    const VisualizationStudioState& state = *model_.state();
    // Rows are rebuilt only when the recommendations themselves change. A change of selection
    // alone keeps the existing rows and only updates their marks.
    if (state.recommendations != shown_) {
        // A row may be the sender of the click that led here.
        for (VisualizationRecommendationRow* row : rows_) {
            layout_->removeWidget(row);
            // Hiding takes the row off screen at once, while its deletion waits for the event
            // loop.
            row->hide();
            row->deleteLater();
        }
        rows_.clear();
        // Each row keeps its own copy of its recommendation, and shown_ holds the list used for
        // the next comparison.
        shown_ = state.recommendations;
        for (const VisualizationRecommendation& recommendation : shown_) {
            auto* row = new VisualizationRecommendationRow(recommendation, this);
            connect(row, &QPushButton::clicked, this, [this, row] {
                // The recommendation is copied before the edit, so the edit reads nothing from a
                // row that a refresh during the edit may schedule for deletion.
                const VisualizationRecommendation chosen = row->recommendation();
                model_.editState([&chosen](VisualizationStudioState& edited) { edited.apply(chosen); });
            });
            layout_->addWidget(row);
            rows_.push_back(row);
        }
    }
    // Runs on every change, rebuilt or not. Two rows sharing a template would both show as
    // selected.
    for (VisualizationRecommendationRow* row : rows_)
        row->setSelected(state.selectedTemplate == row->recommendation().template_);
}

} // namespace quillbrae
