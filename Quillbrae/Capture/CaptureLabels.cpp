/*
 * Factory functions for small widgets that the capture views share: plain-text labels, a symbol
 * beside a text, a centred placeholder, an indeterminate progress bar, a prominent button palette
 * and a scroll page with a width-capped column. Each returns a new widget or layout, owned by the
 * given parent or, for the column, by the scroll area's page.
 */
#include "Capture/CaptureLabels.h"

#include "WorkbenchNavigation/WorkspaceStyle.h"

#include <QBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>

namespace quillbrae {

QLabel* captureTextLabel(const QString& text, const QFont& font, const QColor& colour, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(font);
    label->setWordWrap(true);
    // The colour goes into WindowText in a copy of the label's own palette, so the other roles
    // keep the style's values.
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, colour);
    label->setPalette(colours);
    return label;
}

QWidget* captureSymbolLabel(SystemSymbol symbol, const QString& text, const QFont& font, const QColor& colour,
                            QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    // Top alignment keeps the symbol beside the first line when the text wraps onto several lines.
    layout->addWidget(symbolLabel(symbol, colour, font, nullptr), 0, Qt::AlignTop);
    auto* textLabel = captureTextLabel(text, font, colour);
    textLabel->setObjectName(QStringLiteral("text"));
    // Stretch 1 gives the text all the width the symbol leaves.
    layout->addWidget(textLabel, 1);
    row->setAccessibleName(text);
    return row;
}

QWidget* contentUnavailableView(SystemSymbol symbol, const QString& title, const QString& description, QWidget* parent)
{
    auto* view = new QWidget(parent);
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(8);
    // The stretches before the image and after the description share the spare height, which
    // centres the group vertically.
    column->addStretch();
    const QColor secondary = foregroundColor(view->palette(), ForegroundStyle::secondary);
    auto* image = new QLabel;
    // With a 16-pixel line height, 16 × 2.6 = 41.6, which is truncated to a 41-pixel symbol.
    const int size = int(QFontMetrics(view->font()).height() * 2.6);
    // Drawing at the device pixel ratio keeps the symbol sharp on high-density screens.
    image->setPixmap(symbolPixmap(symbol, secondary, size, image->devicePixelRatioF()));
    image->setAlignment(Qt::AlignCenter);
    column->addWidget(image);
    auto* titleLabel = captureTextLabel(title, textStyleFont(view->font(), TextStyle::title2, QFont::DemiBold),
                                        foregroundColor(view->palette(), ForegroundStyle::primary));
    titleLabel->setObjectName(QStringLiteral("title"));
    titleLabel->setAlignment(Qt::AlignCenter);
    column->addWidget(titleLabel);
    auto* descriptionLabel = captureTextLabel(description, textStyleFont(view->font(), TextStyle::callout), secondary);
    descriptionLabel->setObjectName(QStringLiteral("description"));
    descriptionLabel->setAlignment(Qt::AlignCenter);
    column->addWidget(descriptionLabel);
    column->addStretch();
    view->setAccessibleName(title + QStringLiteral(". ") + description);
    return view;
}

QWidget* busyIndicator(const QString& name, QWidget* parent)
{
    auto* indicator = new QProgressBar(parent);
    // A range of 0 to 0 makes QProgressBar show a busy animation with no value.
    indicator->setRange(0, 0);
    indicator->setTextVisible(false);
    indicator->setFixedSize(48, 8);
    indicator->setAccessibleName(name);
    return indicator;
}

void makeProminent(QPushButton* button)
{
    // The disabled colours stay the style's, so a button that cannot be pressed looks it.
    QPalette prominent = button->palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        prominent.setColor(group, QPalette::Button, prominent.color(group, QPalette::Highlight));
        prominent.setColor(group, QPalette::ButtonText, prominent.color(group, QPalette::HighlightedText));
    }
    button->setPalette(prominent);
}

QVBoxLayout* boundedPageColumn(QScrollArea* scroll, int margin, int maximumWidth, int spacing)
{
    // widgetResizable makes the page follow the viewport's width, so the column narrows with the
    // window instead of scrolling sideways.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* page = new QWidget;
    auto* pageRow = new QHBoxLayout(page);
    pageRow->setContentsMargins(margin, margin, margin, margin);
    auto* content = new QWidget;
    content->setMaximumWidth(maximumWidth);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    pageRow->addWidget(content, 1);
    // The zero-stretch spacer takes the width the capped content cannot. With an 800-pixel page,
    // margin 20 and maximumWidth 600, the content gets 600 and the spacer gets the rest less the
    // row's spacing. This keeps the column against the leading edge.
    pageRow->addStretch(0);
    scroll->setWidget(page);
    return column;
}

} // namespace quillbrae
