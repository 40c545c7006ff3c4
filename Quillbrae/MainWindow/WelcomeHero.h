#pragma once

#include <QWidget>

namespace quillbrae {

// The welcome sheet's picture: a shelf of papers turning into tidy, named files. Drawn here at any
// width, its height following the width, clipped to a rounded rectangle with a faint outline.
class WelcomeHero final : public QWidget {
    Q_OBJECT

public:
    explicit WelcomeHero(QWidget* parent = nullptr);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace quillbrae
