#pragma once

#include "Studio/StudioSymbol.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QString>
#include <QWidget>

class QFrame;

namespace quillbrae {

// The named text styles of the studio's editor, made from the widget's own font and palette so
// that they follow the desktop's text size and colours.
enum class StudioTextStyle { title, headline, subheadline, body, caption, caption2 };
QFont studioFont(const QWidget& widget, StudioTextStyle style);
QColor secondaryTextColour(const QWidget& widget);
QColor warningColour(); // orange
QColor errorColour(); // red

// A text of the studio's own, wrapped, never read as rich text or mnemonics.
QLabel* studioLabel(const QString& text, StudioTextStyle style, QWidget* parent = nullptr);
// Draws the widget's text in the secondary colour; disabled text keeps its own.
void useSecondaryColour(QWidget& widget);
// A section heading in the headline style.
QLabel* studioHeading(const QString& text, QWidget* parent = nullptr);
// The line between two sections.
QFrame* studioDivider(QWidget* parent = nullptr);
// Text shown on a button or check box as it is: an ampersand in a column name is no mnemonic.
QString withoutMnemonics(const QString& text);

// A pop-up picker that changes its choice by the mouse wheel only when it has the focus, so that
// scrolling the editor column past it never changes a mapping or rebinds the dataset version.
// A bar for work of unknown length, whose moving band is repainted ten times a second rather than
// at the rate the style animates it, sixty: the window's own thread has better things to do
// meanwhile than repaint it.
class StudioBusyBar final : public QProgressBar {
public:
    explicit StudioBusyBar(QWidget* parent = nullptr);

protected:
    bool event(QEvent* event) override;

private:
    QElapsedTimer sinceRepaint_;
};

class StudioComboBox final : public QComboBox {
    Q_OBJECT

public:
    explicit StudioComboBox(QWidget* parent = nullptr);

protected:
    void wheelEvent(QWheelEvent* event) override;
};

// Replaces the picker's choices with `labels` unless it offers exactly these already, and selects
// `index` (-1 for no choice), without announcing either as the user's change.
void showPickerChoices(QComboBox& picker, const QStringList& labels, int index);

// A control with its label in front; the label's text is the control's accessible name. The editor
// column gives all its rows one label width, so that the controls line up.
class StudioFieldRow final : public QWidget {
    Q_OBJECT

public:
    StudioFieldRow(const QString& label, QWidget* field, QWidget* parent = nullptr);

    QLabel* label() const { return label_; }
    QWidget* field() const { return field_; }

private:
    QLabel* label_;
    QWidget* field_;
};

// A symbol and a wrapped line of text in one colour; screen readers read its accessible name.
class StudioNotice final : public QWidget {
    Q_OBJECT

public:
    StudioNotice(StudioSymbol symbol, const QColor& colour, StudioTextStyle style, QWidget* parent = nullptr);

    // `spokenText` is what screen readers say; the shown text when empty.
    void setText(const QString& text, const QString& spokenText = QString());
    QString text() const;
    void setColour(const QColor& colour);
    void setSymbol(StudioSymbol symbol);

protected:
    void changeEvent(QEvent* event) override;

private:
    void paintSymbol();

    StudioSymbol symbol_;
    QColor colour_;
    QLabel* symbolLabel_;
    QLabel* textLabel_;
};

// Says that something cannot be shown, and why: a large symbol over a bold title and a line of
// description, centred in the space given. Screen readers read the title and the description.
class StudioContentUnavailable final : public QWidget {
    Q_OBJECT

public:
    StudioContentUnavailable(StudioSymbol symbol, const QString& title, const QString& description,
                             QWidget* parent = nullptr);

    QString title() const;
    QString description() const;
    void setDescription(const QString& description);

private:
    QLabel* titleLabel_;
    QLabel* descriptionLabel_;
};

// A multi-line text field that grows with its lines instead of scrolling; Tab leaves it.
class GrowingTextEdit final : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit GrowingTextEdit(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitToContents();
    int contentHeight() const;
};

} // namespace quillbrae
