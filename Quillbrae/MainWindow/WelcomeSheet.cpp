/*
 * Builds the first-run dialog: a two-page QStackedWidget (introduction, then the privacy question)
 * above a divider and a row with Back and the primary button. The primary button moves from page 0
 * to page 1, and on page 1 writes the lookup flag and the welcome-done flag into AppSettings; Back
 * returns to page 0. The answer lives in choice_, and choose() checks exactly the row whose choice
 * matches it, so the highlight survives moving between pages. reject() does nothing and
 * closeEvent() ignores the event, and primaryAction neither accepts nor hides the dialog, so the
 * sheet stays up until other code removes it.
 */
#include "MainWindow/WelcomeSheet.h"

#include "Foundation/AppSettings.h"
#include "Foundation/SystemSymbol.h"
#include "MainWindow/WelcomeHero.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace quillbrae {
namespace {

// The sheet's fixed width in pixels; kInset is its margin on every side and kPaneSpacing the gap
// between stacked items and around the divider.
constexpr int kSheetWidth = 520;
constexpr int kInset = 24;
constexpr int kPaneSpacing = 12;

QLabel* plainLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // Inside an answer row the button's text role would otherwise win over the label's own.
    label->setForegroundRole(QPalette::WindowText);
    // Plain-text format keeps a translated string containing < or & from being read as rich text;
    // word wrap lets long sentences break within the sheet's fixed width.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

// The text with its symbol before it, aligned to the text's first line.
QWidget* symbolAndText(SystemSymbol symbol, const QColor& tint, QLabel* text, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    // The label is reparented so the row owns it, whatever parent the caller created it with.
    text->setParent(row);
    // symbolLabel gets the text's font, so the symbol follows a heading's enlarged size; AlignTop
    // keeps it level with the first line when the text wraps.
    layout->addWidget(symbolLabel(symbol, tint, text->font(), row), 0, Qt::AlignTop);
    layout->addWidget(text, 1);
    return row;
}

// Dims a label by copying the palette's PlaceholderText colour into WindowText, the role
// plainLabel made the foreground, so this is the colour that shows.
QLabel* secondary(QLabel* label)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, palette.color(QPalette::PlaceholderText));
    label->setPalette(palette);
    return label;
}

// Multiplies the current point size, so 1.3 on a 13 pt font gives 16.9 pt. Bold is set either way,
// so the default false clears any bold the font had.
QLabel* scaled(QLabel* label, qreal factor, bool bold = false)
{
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * factor);
    font.setBold(bold);
    label->setFont(font);
    return label;
}

} // namespace

// One answer of the question: a button that highlights its answer, drawn as a rounded card with a
// round indicator. It is checkable so that assistive tools read the highlighted one as selected.
class WelcomeAnswerRow final : public QAbstractButton {
public:
    WelcomeAnswerRow(WelcomePrivacyChoice choice, QWidget* parent) : QAbstractButton(parent), choice_(choice)
    {
        setObjectName(rawValue(choice));
        setCheckable(true);
        // A checkable button toggles on each click, so clicking the highlighted row unchecks it;
        // the sheet's clicked handler then calls choose(), which checks it again.
        setAutoExclusive(false);
        setFocusPolicy(Qt::StrongFocus);
        setText(title(choice));
        setAccessibleName(title(choice));
        setAccessibleDescription(description(choice));
        auto* layout = new QVBoxLayout(this);
        // The left margin is 10 + 16 + 10 = 36 pixels: room for the indicator that paintEvent
        // draws from x 10 to 26, with a 10-pixel gap after it.
        layout->setContentsMargins(10 + kIndicator + 10, 10, 10, 10);
        layout->setSpacing(4);
        QLabel* heading = scaled(plainLabel(title(choice), this), 1.05, true);
        layout->addWidget(symbolAndText(symbol(choice), palette().color(QPalette::WindowText), heading, this));
        layout->addWidget(secondary(plainLabel(description(choice), this)));
        if (const QString note = extraNote(choice); !note.isEmpty())
            layout->addWidget(scaled(secondary(plainLabel(note, this)), 0.85));
        // The labels let mouse events through, so a click anywhere on the card reaches the button
        // and counts as a click on the answer.
        for (auto* label : findChildren<QLabel*>())
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    WelcomePrivacyChoice choice() const { return choice_; }

    static SystemSymbol symbol(WelcomePrivacyChoice choice)
    {
        switch (choice) {
        case WelcomePrivacyChoice::catalogs:
            return SystemSymbol::booksVertical;
        case WelcomePrivacyChoice::modelFallback:
            return SystemSymbol::cloud;
        case WelcomePrivacyChoice::onDevice:
            break;
        }
        return SystemSymbol::lockLaptopcomputer;
    }

    QSize sizeHint() const override { return layout()->sizeHint(); }
    bool hasHeightForWidth() const override { return true; }
    // Size and height come from the layout, so the card grows when the description wraps;
    // totalHeightForWidth includes the layout's margins.
    int heightForWidth(int width) const override { return layout()->totalHeightForWidth(width); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor accent = palette().color(QPalette::Highlight);
        QColor quiet = palette().color(QPalette::PlaceholderText);
        // Shrinking by half a pixel puts the 1-pixel outline on pixel centres, so the antialiased
        // edge is not smeared over two pixels.
        const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QColor fill = accent;
        fill.setAlphaF(0.08);
        QColor edge = quiet;
        edge.setAlphaF(0.3);
        // A checked card gets an 8% tint of the highlight colour and an accent outline; an
        // unchecked one has no fill and a placeholder-colour edge at 30% opacity.
        painter.setBrush(isChecked() ? QBrush(fill) : QBrush(Qt::NoBrush));
        painter.setPen(QPen(isChecked() ? accent : edge, 1));
        painter.drawRoundedRect(card, 8, 8);
        // This custom painting draws no style focus frame, so keyboard focus is shown by a dotted
        // accent ring inset 2 pixels inside the card.
        if (hasFocus()) {
            painter.setPen(QPen(accent, 2, Qt::DotLine));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(card.adjusted(2, 2, -2, -2), 6, 6);
        }
        // The indicator: a ring, with a filled centre for the highlighted answer.
        const QPointF centre(10 + kIndicator / 2.0, 10 + 2 + kIndicator / 2.0);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(isChecked() ? accent : quiet, 1.5));
        // The centre is (10 + 8, 10 + 2 + 8) = (18, 20), and a radius of 16 / 2 - 1 = 7 keeps the
        // 1.5-pixel ring inside the 16-pixel box; the checked dot below has a radius of 16 / 4 =
        // 4.
        painter.drawEllipse(centre, kIndicator / 2.0 - 1, kIndicator / 2.0 - 1);
        if (isChecked()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(accent);
            painter.drawEllipse(centre, kIndicator / 4.0, kIndicator / 4.0);
        }
    }

private:
    static constexpr int kIndicator = 16;
    WelcomePrivacyChoice choice_;
};

WelcomeSheet::WelcomeSheet(AppSettings& settings, QWidget* parent) : QDialog(parent), settings_(settings)
{
    setWindowTitle(tr("Welcome to Quillbrae"));
    setObjectName(QStringLiteral("WelcomeSheet"));
    setFixedWidth(kSheetWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kInset, kInset, kInset, kInset);
    layout->setSpacing(0);
    // SetFixedSize makes the dialog take its layout's size hint, so its height is set by the
    // contents and the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    panes_ = new QStackedWidget(this);
    // The order of the pages is the index scheme that pane(), setPane() and primaryAction() rely
    // on: 0 is the introduction, 1 the question.
    panes_->addWidget(makeIntroduction());
    panes_->addWidget(makeQuestion());
    layout->addWidget(panes_);

    layout->addSpacing(kPaneSpacing);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    layout->addWidget(divider);
    layout->addSpacing(kPaneSpacing);

    auto* buttons = new QHBoxLayout;
    backButton_ = new QPushButton(tr("Back"), this);
    backButton_->setObjectName(QStringLiteral("backButton"));
    // Back must not become the default button when it takes focus, so Return keeps triggering the
    // primary button on both pages.
    backButton_->setAutoDefault(false);
    primaryButton_ = new QPushButton(this);
    primaryButton_->setObjectName(QStringLiteral("primaryButton"));
    primaryButton_->setDefault(true);
    buttons->addWidget(backButton_);
    buttons->addStretch();
    buttons->addWidget(primaryButton_);
    layout->addLayout(buttons);

    // Back only returns to page 0; the chosen answer is kept.
    connect(backButton_, &QPushButton::clicked, this, [this] { setPane(0); });
    connect(primaryButton_, &QPushButton::clicked, this, &WelcomeSheet::primaryAction);
    // choose() runs after makeQuestion() has filled rows_, so the onDevice row starts checked;
    // setPane(0) then sets the button text and Back's visibility.
    choose(WelcomePrivacyChoice::onDevice);
    setPane(0);
}

QWidget* WelcomeSheet::makeIntroduction()
{
    // The pane is created without a parent; adding it to the stacked widget reparents it.
    auto* pane = new QWidget;
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kPaneSpacing);
    layout->addWidget(new WelcomeHero(pane));
    layout->addSpacing(4);
    QLabel* heading = scaled(plainLabel(tr("Organize your citation library"), pane), 1.3, true);
    heading->setObjectName(QStringLiteral("welcomeHeading"));
    layout->addWidget(
        symbolAndText(SystemSymbol::booksVerticalFill, heading->palette().color(QPalette::WindowText), heading, pane));
    layout->addWidget(secondary(plainLabel(tr("Quillbrae reads your documents, extracts the title, author, and year, "
                                              "and proposes a clean “Author – Title (Year)” name for each one."),
                                           pane)));
    QLabel* promise = scaled(secondary(plainLabel(tr("Quillbrae only renames files you accept, and only after you "
                                                     "choose Rename in Place. Undo restores previous names. "
                                                     "Consolidation copies accepted files and leaves the originals "
                                                     "where they are."),
                                                  pane)),
                             0.92);
    layout->addWidget(
        symbolAndText(SystemSymbol::lockShield, promise->palette().color(QPalette::WindowText), promise, pane));
    layout->addStretch();
    return pane;
}

QWidget* WelcomeSheet::makeQuestion()
{
    auto* pane = new QWidget;
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kPaneSpacing);
    QLabel* question = scaled(plainLabel(tr("How far may Quillbrae go to identify a paper?"), pane), 1.3, true);
    question->setObjectName(QStringLiteral("welcomeQuestion"));
    layout->addWidget(question);
    layout->addWidget(scaled(secondary(plainLabel(tr("You can change this any time in Settings."), pane)), 0.92));
    // Rows follow the order of kWelcomePrivacyChoices, and each click handler captures its own
    // answer by value.
    for (const WelcomePrivacyChoice choice : kWelcomePrivacyChoices) {
        auto* row = new WelcomeAnswerRow(choice, pane);
        connect(row, &QAbstractButton::clicked, this, [this, choice] { choose(choice); });
        rows_.push_back(row);
        layout->addWidget(row);
    }
    layout->addStretch();
    return pane;
}

int WelcomeSheet::pane() const
{
    return panes_->currentIndex();
}

// Any index other than 0 gets the finishing text, and Back shows only on page 1. Focus moves to
// the primary button, so Return after a page change presses it.
void WelcomeSheet::setPane(int pane)
{
    panes_->setCurrentIndex(pane);
    backButton_->setVisible(pane == 1);
    primaryButton_->setText(pane == 0 ? tr("Continue") : tr("Start Organizing"));
    primaryButton_->setFocus();
}

// Rows are set by comparison rather than toggled, so a row that its own click unchecked is checked
// again, and every other row is unchecked.
void WelcomeSheet::choose(WelcomePrivacyChoice choice)
{
    choice_ = choice;
    for (auto* row : rows_)
        row->setChecked(row->choice() == choice);
}

// On page 0 the button only advances. On page 1 it writes the lookup flag first and then the
// welcome-done flag, and the dialog stays open and usable.
void WelcomeSheet::primaryAction()
{
    if (pane() == 0) {
        setPane(1);
        return;
    }
    settings_.setAllowOnlineLookups(allowsOnlineLookups(choice_));
    settings_.setHasCompletedWelcome(true);
}

// QDialog::reject() is not called, so Escape hides nothing and emits neither rejected() nor
// finished().
void WelcomeSheet::reject()
{
}

void WelcomeSheet::closeEvent(QCloseEvent* event)
{
    // Ignoring the event keeps the window open and makes close() return false, whether the request
    // comes from the title bar or from code.
    event->ignore();
}

} // namespace quillbrae
