/*
 * Checks that every symbol is drawn in the colour and size asked for, and that the two filled
 * symbols keep their inner mark white.
 */
#include "Studio/StudioSymbol.h"

#include <QImage>

#include <gtest/gtest.h>

namespace quillbrae {
namespace {

// Needs an exact match, so only fully covered pixels count, not antialiased edges blended with
// transparency.
bool showsOpaque(const QImage& image, const QColor& colour)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == colour)
                return true;
    return false;
}

TEST(StudioSymbol, EverySymbolIsDrawnInItsColourAtTheRatioAsked)
{
    const QColor red(200, 60, 30);
    // The symbols are numbered from the first to the last without gaps.
    for (int value = 0; value <= int(StudioSymbol::minusCircle); ++value) {
        const QPixmap pixmap = studioSymbolPixmap(StudioSymbol(value), red, 24, 2.0);
        // 24 device-independent pixels at ratio 2.0 give a 48 by 48 pixmap.
        ASSERT_EQ(pixmap.size(), QSize(48, 48)) << value;
        EXPECT_TRUE(showsOpaque(pixmap.toImage(), red)) << "symbol " << value;
    }
}

TEST(StudioSymbol, TheFilledSymbolsLeaveTheirInnerMarkWhite)
{
    const QColor red(200, 60, 30);
    struct Case {
        StudioSymbol symbol;
        QPoint mark; // on a 48 pixel symbol
    };
    // Each point lies on the inner mark of a 48-pixel drawing at ratio 1.
    for (const Case& c : {Case{StudioSymbol::checkmarkCircleFill, {21, 32}},
                          Case{StudioSymbol::exclamationmarkTriangleFill, {24, 35}}}) {
        const QImage image = studioSymbolPixmap(c.symbol, red, 48, 1.0).toImage();
        EXPECT_EQ(image.pixelColor(c.mark), QColor(Qt::white)) << int(c.symbol);
        EXPECT_TRUE(showsOpaque(image, red)) << int(c.symbol);
    }
}

} // namespace
} // namespace quillbrae
