#pragma once

#include "Foundation/SystemSymbol.h"
#include "WorkbenchNavigation/WorkspaceStyle.h"

#include <QAbstractButton>
#include <QColor>

#include <optional>

namespace quillbrae {

// A workspace entry of the rail, the home entry and the buttons of the navigation lab: a plain
// button that shows a symbol over (or beside) a title and, while selected, a tinted rounded
// background. It is checkable so that screen readers tell the selected entry; whether it is
// selected is the owner's to say, pressing it only reports the press.
class WorkbenchEntryButton : public QAbstractButton {
    Q_OBJECT

public:
    struct Style {
        bool vertical = true; // the symbol over the title; else beside it
        TextStyle symbolStyle = TextStyle::title2;
        QFont::Weight symbolWeight = QFont::Medium;
        TextStyle titleStyle = TextStyle::caption;
        bool titleAlwaysSemibold = false; // else semibold only when selected
        int spacing = 6;
        int minimumHeight = 68;
        int horizontalPadding = 4;
        int maximumTitleLines = 2;
        qreal cornerRadius = 10;
        // Behind a selected entry; its border, drawn just inside, when there is one.
        QColor selectedFill;
        std::optional<QColor> selectedBorder;
    };

    WorkbenchEntryButton(SystemSymbol symbol, const QString& title, Style style, QWidget* parent = nullptr);

    void setSelected(bool selected) { setChecked(selected); }
    bool isSelected() const { return isChecked(); }
    const Style& style() const { return style_; }
    void setMinimumEntryHeight(int height);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return style_.vertical; }
    int heightForWidth(int width) const override;

protected:
    void nextCheckState() override { }
    void paintEvent(QPaintEvent* event) override;

private:
    QFont symbolFont() const;
    QFont titleFont() const;
    QStringList titleLines(int width) const;

    SystemSymbol symbol_;
    Style style_;
};

} // namespace quillbrae
