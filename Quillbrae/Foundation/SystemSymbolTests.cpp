#include "Foundation/SystemSymbol.h"

#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPainter>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace quillbrae {
namespace {

const QColor kBlue(30, 90, 200);

bool near(QRgb pixel, const QColor& colour)
{
    // Anti-aliased edges that overlap can round a channel by a step or two.
    return std::abs(qRed(pixel) - colour.red()) <= 3 && std::abs(qGreen(pixel) - colour.green()) <= 3
        && std::abs(qBlue(pixel) - colour.blue()) <= 3;
}

// Whether the pixel is a blend of `colour` and white, as where a white mark's edge meets its fill.
bool blendWithWhite(QRgb pixel, const QColor& colour)
{
    const qreal share = qreal(255 - qRed(pixel)) / (255 - colour.red());
    return share >= 0 && share <= 1
        && near(pixel,
                QColor::fromRgbF(1 - share * (1 - colour.redF()), 1 - share * (1 - colour.greenF()),
                                 1 - share * (1 - colour.blueF())));
}

// The image's fully opaque pixels: in `colour`, in white, or in neither (blends of the two, at the
// edge of a white mark, left out); the anti-aliased edges on the transparent ground are left out.
struct OpaquePixels {
    int inColour = 0;
    int white = 0;
    int other = 0;
};

OpaquePixels opaquePixels(const QImage& image, const QColor& colour)
{
    OpaquePixels counts;
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < pixels.height(); ++y) {
        for (int x = 0; x < pixels.width(); ++x) {
            const QRgb pixel = pixels.pixel(x, y);
            if (qAlpha(pixel) != 255)
                continue;
            if (near(pixel, colour))
                ++counts.inColour;
            else if (near(pixel, Qt::white))
                ++counts.white;
            else if (!blendWithWhite(pixel, colour))
                ++counts.other;
        }
    }
    return counts;
}

TEST(SystemSymbol, EverySymbolIsDrawnInTheColourAskedForAndSharpAtTwiceTheRatio)
{
    // The symbols are numbered from the first to the last without gaps.
    for (int value = 0; value <= int(SystemSymbol::sidebarLeading); ++value) {
        const auto symbol = SystemSymbol(value);
        const QPixmap pixmap = symbolPixmap(symbol, kBlue, 24, 2.0);
        ASSERT_EQ(pixmap.size(), QSize(48, 48)) << value;
        EXPECT_EQ(pixmap.deviceIndependentSize(), QSizeF(24, 24)) << value;
        const OpaquePixels pixels = opaquePixels(pixmap.toImage(), kBlue);
        EXPECT_GT(pixels.inColour, 0) << "symbol " << value << " shows no pixel in its colour";
        // Only the drop shelf's filled arrow leaves its mark in white.
        EXPECT_EQ(pixels.white > 0, symbol == SystemSymbol::arrowDownCircleFill) << value;
        EXPECT_EQ(pixels.other, 0) << "symbol " << value << " shows another colour";
    }
}

TEST(SystemSymbol, TheFilledMarksShowWhatLiesBelowThroughTheirCutOut)
{
    struct Case {
        SystemSymbol symbol;
        QPoint cutOut; // on a 64 pixel symbol
    };
    const Case cases[] = {
        {SystemSymbol::checkmarkCircleFill, {28, 42}},
        {SystemSymbol::checkmarkSealFill, {28, 42}},
        {SystemSymbol::xmarkCircleFill, {32, 32}},
        {SystemSymbol::minusCircleFill, {32, 32}},
    };
    for (const Case& c : cases) {
        QImage ground(64, 64, QImage::Format_ARGB32);
        ground.fill(Qt::red);
        QPainter painter(&ground);
        paintSymbol(painter, c.symbol, QRectF(0, 0, 64, 64), kBlue);
        painter.end();
        EXPECT_EQ(ground.pixelColor(c.cutOut), QColor(Qt::red)) << int(c.symbol);
        EXPECT_EQ(ground.pixelColor(10, 32), kBlue) << int(c.symbol);
    }
}

TEST(SystemSymbol, ATranslucentColourDrawsATranslucentSymbol)
{
    const QImage image = symbolPixmap(SystemSymbol::minusCircleFill, QColor(30, 90, 200, 128), 32, 1.0).toImage();
    const QColor fill = image.pixelColor(4, 16);
    EXPECT_NEAR(fill.alpha(), 128, 2);
    EXPECT_TRUE(near(fill.rgb(), kBlue)) << fill.name().toStdString();
}

TEST(SystemSymbol, TheIconIsDrawnAtTheSizeAndRatioShownAndGreyedWhenDisabled)
{
    const QIcon icon = symbolIcon(SystemSymbol::plus, kBlue);
    const QPixmap normal = icon.pixmap(QSize(20, 20), 1.5);
    EXPECT_EQ(normal.size(), QSize(30, 30));
    EXPECT_GT(opaquePixels(normal.toImage(), kBlue).inColour, 0);
    const QPixmap disabled = icon.pixmap(QSize(20, 20), 1.5, QIcon::Disabled);
    ASSERT_EQ(disabled.size(), QSize(30, 30));
    const OpaquePixels greyed = opaquePixels(disabled.toImage(), kBlue);
    EXPECT_EQ(greyed.inColour, 0);
    EXPECT_GT(greyed.other, 0);
}

TEST(SystemSymbol, TheLabelIsAsTallAsTheTextBesideIt)
{
    QFont font;
    font.setPixelSize(18);
    std::unique_ptr<QLabel> label(symbolLabel(SystemSymbol::clock, kBlue, font, nullptr));
    const int height = QFontMetrics(font).height();
    EXPECT_EQ(label->size(), QSize(height, height));
    EXPECT_GT(opaquePixels(label->pixmap().toImage(), kBlue).inColour, 0);
}

} // namespace
} // namespace quillbrae
