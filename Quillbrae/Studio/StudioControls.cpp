/*
 * Gives the studio's editor shared widgets and styling helpers built on stock Qt widgets. Text
 * styles scale the widget's own font, and the secondary colour comes from its palette's
 * placeholder colour, so both follow the desktop's settings. The widget classes adjust Qt
 * behaviour: focus-gated wheel input, symbols that are redrawn as pixmaps whenever their colour or
 * the palette changes, a throttled busy animation, and a text field whose fixed height tracks its
 * laid-out content.
 */
#include "Studio/StudioControls.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace quillbrae {

namespace {

// Edge lengths, in device-independent pixels, of the symbol pixmaps for notices and for the
// content-unavailable view.
constexpr int kSymbolSize = 16;
constexpr int kContentUnavailableSymbolSize = 44;

} // namespace

QFont studioFont(const QWidget& widget, StudioTextStyle style)
{
    QFont font = widget.font();
    // A font sized in pixels reports a point size of -1, so 10 pt is used instead. With that base,
    // a title is 15.5 pt and a caption2 is 8.5 pt.
    const qreal base = font.pointSizeF() > 0 ? font.pointSizeF() : 10.0;
    switch (style) {
    case StudioTextStyle::title:
        font.setPointSizeF(base * 1.55);
        font.setBold(true);
        break;
    case StudioTextStyle::headline:
        font.setPointSizeF(base * 1.08);
        font.setBold(true);
        break;
    case StudioTextStyle::subheadline:
        font.setPointSizeF(base * 0.95);
        font.setWeight(QFont::DemiBold);
        break;
    case StudioTextStyle::body:
        break;
    case StudioTextStyle::caption:
        font.setPointSizeF(base * 0.9);
        break;
    case StudioTextStyle::caption2:
        font.setPointSizeF(base * 0.85);
        break;
    }
    return font;
}

QColor secondaryTextColour(const QWidget& widget)
{
    // The palette's placeholder colour serves as the secondary text colour.
    return widget.palette().color(QPalette::PlaceholderText);
}

QColor warningColour()
{
    return QColor(0xb3, 0x58, 0x00);
}

QColor errorColour()
{
    return QColor(0xc4, 0x1e, 0x1e);
}

QLabel* studioLabel(const QString& text, StudioTextStyle style, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(studioFont(*label, style));
    return label;
}

void useSecondaryColour(QWidget& widget)
{
    QPalette palette = widget.palette();
    const QColor colour = secondaryTextColour(widget);
    // Text over a window's background uses one role, over a view's background (the preview column)
    // the other.
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text}) {
        palette.setColor(QPalette::Active, role, colour);
        palette.setColor(QPalette::Inactive, role, colour);
    }
    widget.setPalette(palette);
}

QLabel* studioHeading(const QString& text, QWidget* parent)
{
    return studioLabel(text, StudioTextStyle::headline, parent);
}

QFrame* studioDivider(QWidget* parent)
{
    auto* divider = new QFrame(parent);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    return divider;
}

QString withoutMnemonics(const QString& text)
{
    QString escaped = text;
    // Each "&" is doubled, so "R&D" becomes "R&&D" and is shown as "R&D" with no underlined
    // letter.
    return escaped.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

StudioComboBox::StudioComboBox(QWidget* parent) : QComboBox(parent)
{
    // StrongFocus leaves out wheel focus, so scrolling over the picker never focuses it and
    // wheelEvent keeps ignoring the wheel.
    setFocusPolicy(Qt::StrongFocus);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // The width is sized to about six characters rather than growing to the longest choice.
    setMinimumContentsLength(6);
}

void StudioComboBox::wheelEvent(QWheelEvent* event)
{
    if (hasFocus())
        QComboBox::wheelEvent(event);
    else
        event->ignore(); // the scroll area around it scrolls instead
}

void showPickerChoices(QComboBox& picker, const QStringList& labels, int index)
{
    // The blocker silences clear, addItems and setCurrentIndex until it goes out of scope, so no
    // currentIndexChanged reaches listeners.
    const QSignalBlocker quiet(picker);
    // The texts are compared row by row. An identical list leaves the existing items, and any data
    // attached to them, untouched.
    bool same = picker.count() == labels.size();
    for (int row = 0; same && row < picker.count(); ++row)
        same = picker.itemText(row) == labels.at(row);
    if (!same) {
        picker.clear();
        picker.addItems(labels);
    }
    // An index of -1 clears the selection. The index is only set when it differs.
    if (picker.currentIndex() != index)
        picker.setCurrentIndex(index);
}

StudioFieldRow::StudioFieldRow(const QString& label, QWidget* field, QWidget* parent)
    : QWidget(parent), label_(new QLabel(label, this)), field_(field)
{
    label_->setTextFormat(Qt::PlainText);
    // The buddy lets the label's mnemonic move focus to the field.
    label_->setBuddy(field);
    field->setAccessibleName(label);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // A growing text field keeps its label beside its first line.
    layout->addWidget(label_, 0, qobject_cast<QPlainTextEdit*>(field) ? Qt::AlignTop : Qt::AlignVCenter);
    layout->addWidget(field, 1);
}

StudioNotice::StudioNotice(StudioSymbol symbol, const QColor& colour, StudioTextStyle style, QWidget* parent)
    : QWidget(parent), symbol_(symbol), colour_(colour), symbolLabel_(new QLabel(this)),
      textLabel_(studioLabel(QString(), style, this))
{
    symbolLabel_->setFixedSize(kSymbolSize, kSymbolSize);
    // The symbol gets an empty accessible name, since the notice's own name carries the meaning.
    symbolLabel_->setAccessibleName(QString());
    textLabel_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(symbolLabel_, 0, Qt::AlignTop);
    layout->addWidget(textLabel_, 1);
    // This call also paints the symbol for the first time, so the notice shows it right after
    // construction.
    setColour(colour);
}

void StudioNotice::setText(const QString& text, const QString& spokenText)
{
    textLabel_->setText(text);
    setAccessibleName(spokenText.isEmpty() ? text : spokenText);
}

QString StudioNotice::text() const
{
    return textLabel_->text();
}

void StudioNotice::setColour(const QColor& colour)
{
    colour_ = colour;
    // An invalid colour gives the label a default-constructed palette, and paintSymbol then falls
    // back to the notice's window-text colour.
    if (colour.isValid()) {
        QPalette palette = textLabel_->palette();
        palette.setColor(QPalette::WindowText, colour);
        palette.setColor(QPalette::Text, colour);
        textLabel_->setPalette(palette);
    } else {
        textLabel_->setPalette(QPalette());
    }
    paintSymbol();
}

void StudioNotice::setSymbol(StudioSymbol symbol)
{
    symbol_ = symbol;
    paintSymbol();
}

void StudioNotice::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The pixmap is drawn in a fixed colour, so it must be redrawn when the palette or style
    // changes; otherwise a theme switch would leave it in the old colour.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        paintSymbol();
}

void StudioNotice::paintSymbol()
{
    const QColor colour = colour_.isValid() ? colour_ : palette().color(QPalette::WindowText);
    // The device pixel ratio keeps the pixmap sharp on high-density screens.
    symbolLabel_->setPixmap(studioSymbolPixmap(symbol_, colour, kSymbolSize, devicePixelRatioF()));
}

StudioBusyBar::StudioBusyBar(QWidget* parent) : QProgressBar(parent)
{
    setRange(0, 0); // busy: how long the work takes is not known
    setTextVisible(false);
}

bool StudioBusyBar::event(QEvent* event)
{
    constexpr qint64 kRepaintInterval = 100; // milliseconds
    // The first update finds the timer invalid, so it repaints and starts the timer. For updates
    // at 0, 16, 33 … 100 ms, only those at 0 and 100 ms reach QProgressBar. A hidden bar passes
    // every update through.
    if (event->type() == QEvent::StyleAnimationUpdate && isVisible()) {
        // Accepted, so that the animation goes on, but only repainted once the interval is over.
        if (sinceRepaint_.isValid() && sinceRepaint_.elapsed() < kRepaintInterval) {
            event->accept();
            return true;
        }
        sinceRepaint_.restart();
    }
    return QProgressBar::event(event);
}

StudioContentUnavailable::StudioContentUnavailable(StudioSymbol symbol, const QString& title,
                                                   const QString& description, QWidget* parent)
    : QWidget(parent), titleLabel_(studioLabel(title, StudioTextStyle::headline, this)),
      descriptionLabel_(studioLabel(description, StudioTextStyle::body, this))
{
    auto* symbolLabel = new QLabel(this);
    symbolLabel->setPixmap(
        studioSymbolPixmap(symbol, secondaryTextColour(*this), kContentUnavailableSymbolSize, devicePixelRatioF()));
    symbolLabel->setAlignment(Qt::AlignCenter);
    titleLabel_->setAlignment(Qt::AlignCenter);
    descriptionLabel_->setAlignment(Qt::AlignCenter);
    useSecondaryColour(*descriptionLabel_);
    setAccessibleName(title);
    setAccessibleDescription(description);
    auto* layout = new QVBoxLayout(this);
    // The equal stretches above and below centre the content vertically.
    layout->addStretch(1);
    layout->addWidget(symbolLabel);
    layout->addWidget(titleLabel_);
    layout->addWidget(descriptionLabel_);
    layout->addStretch(1);
}

QString StudioContentUnavailable::title() const
{
    return titleLabel_->text();
}

QString StudioContentUnavailable::description() const
{
    return descriptionLabel_->text();
}

void StudioContentUnavailable::setDescription(const QString& description)
{
    descriptionLabel_->setText(description);
    // The accessible description stays in step with the shown text. The title has no setter.
    setAccessibleDescription(description);
}

GrowingTextEdit::GrowingTextEdit(QWidget* parent) : QPlainTextEdit(parent)
{
    setTabChangesFocus(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The fixed vertical policy makes the layout keep the height that fitToContents sets.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The document layout reports size changes after edits that add or remove wrapped lines.
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            &GrowingTextEdit::fitToContents);
    fitToContents();
}

QSize GrowingTextEdit::sizeHint() const
{
    return {QPlainTextEdit::sizeHint().width(), contentHeight()};
}

QSize GrowingTextEdit::minimumSizeHint() const
{
    return {QPlainTextEdit::minimumSizeHint().width(), contentHeight()};
}

void GrowingTextEdit::resizeEvent(QResizeEvent* event)
{
    QPlainTextEdit::resizeEvent(event);
    fitToContents(); // a narrower field wraps into more lines
}

int GrowingTextEdit::contentHeight() const
{
    // This sums the laid-out block heights in pixels. For example, two 17 px blocks, a document
    // margin of 4 and frame margins of 1 and 1 give ceil(34 + 8) + 2 = 44.
    qreal lines = 0;
    const QAbstractTextDocumentLayout* layout = document()->documentLayout();
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        lines += layout->blockBoundingRect(block).height();
    // An empty document still gets the height of one line.
    lines = std::max(lines, qreal(fontMetrics().lineSpacing()));
    const QMargins frame = contentsMargins();
    return static_cast<int>(std::ceil(lines + 2 * document()->documentMargin())) + frame.top() + frame.bottom();
}

void GrowingTextEdit::fitToContents()
{
    const int height = contentHeight();
    // setFixedHeight resizes the widget and so re-enters through resizeEvent. The equality check
    // ends that loop once the height matches.
    if (height != this->height())
        setFixedHeight(height);
}

} // namespace quillbrae
