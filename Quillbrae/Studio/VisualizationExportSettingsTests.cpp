/*
 * Checks the default settings, the size, scale and pixel limits for each format, the PDF
 * background rule and the format labels. A helper sets the fields directly, so values out of range
 * can be held and then refused.
 */
#include "Studio/VisualizationExportSettings.h"

#include <gtest/gtest.h>

namespace quillbrae {
namespace {

using Format = VisualizationExportFormat;
using Background = VisualizationExportBackground;

// Assigns the format directly instead of calling setFormat, so the background stays at its
// default, white.
VisualizationExportSettings settings(Format format, int width, int height, int scale = 1)
{
    VisualizationExportSettings settings;
    settings.format = format;
    settings.width = width;
    settings.height = height;
    settings.scale = scale;
    return settings;
}

TEST(VisualizationExportSettings, StartsAtSVGOfTheCanvasSize)
{
    const VisualizationExportSettings defaults;
    EXPECT_EQ(defaults.options(),
              (VisualizationExportOptions{.width = 960, .height = 560, .scale = 1, .background = Background::white}));
    EXPECT_EQ(defaults.format, Format::svg);
}

// Worked cases: 4096×976 is 3,997,696 pixels and 4096×977 is 4,001,792, on either side of
// 4,000,000. 1000×1000 at scale 2 and 500×500 at scale 4 both land exactly on the limit.
TEST(VisualizationExportSettings, RefusesSizesOutsideTheLimitsForEveryFormat)
{
    const struct {
        const char* name;
        VisualizationExportSettings settings;
        bool valid;
    } cases[] = {
        {"3,997,696 pixels", settings(Format::png, 4096, 976), true},
        {"4,001,792 pixels", settings(Format::png, 4096, 977), false},
        {"4,000,000 pixels at scale 2", settings(Format::png, 1000, 1000, 2), true},
        {"9,000,000 pixels at scale 3", settings(Format::png, 1000, 1000, 3), false},
        {"one pixel", settings(Format::png, 1, 1, 4), true},
        {"scale 4 at its limit", settings(Format::png, 500, 500, 4), true},
        {"scale 5", settings(Format::png, 10, 10, 5), false},
        {"scale 0", settings(Format::png, 10, 10, 0), false},
        {"width 0 as SVG", settings(Format::svg, 0, 560), false},
        {"width 4097 as HTML", settings(Format::html, 4097, 1), false},
        {"height 4097 as PDF", settings(Format::pdf, 1, 4097), false},
        {"negative width", settings(Format::pdf, -960, 560), false},
        {"a PNG scale does not count for PDF", settings(Format::pdf, 2000, 1500, 3), true},
        {"nor for SVG", settings(Format::svg, 960, 560, 9), true},
        {"4,000,002 pixels as PDF", settings(Format::pdf, 2000, 2001), false},
        {"4,000,000 pixels as PDF", settings(Format::pdf, 2000, 2000), true},
    };
    // The case name goes into the failure message, so a failing row identifies itself.
    for (const auto& c : cases)
        EXPECT_EQ(c.settings.options().has_value(), c.valid) << c.name;

    // For PDF the held scale of 3 is ignored: 2000×1500 counts as 3,000,000 pixels, and the
    // options carry scale 1.
    const auto pdf = settings(Format::pdf, 2000, 1500, 3).options();
    ASSERT_TRUE(pdf);
    EXPECT_EQ(pdf->scale, 1);
}

// Only entering PDF forces white. Leaving PDF does not bring transparency back, and a transparent
// background chosen for SVG survives until the next change into PDF.
TEST(VisualizationExportSettings, ChoosingPDFTurnsTheBackgroundWhite)
{
    VisualizationExportSettings settings;
    settings.setFormat(Format::png);
    settings.background = Background::transparent;
    settings.setFormat(Format::pdf);
    EXPECT_EQ(settings.background, Background::white);
    settings.setFormat(Format::png);
    EXPECT_EQ(settings.background, Background::white) << "back to PNG keeps White";

    settings.background = Background::transparent;
    settings.setFormat(Format::svg);
    EXPECT_EQ(settings.background, Background::transparent) << "SVG keeps the choice";
    settings.setFormat(Format::pdf);
    EXPECT_EQ(settings.background, Background::white);
    EXPECT_EQ(settings.options()->background, Background::white);
}

// Compares against the source strings given to tr().
TEST(VisualizationExportSettings, LabelsEachFormat)
{
    EXPECT_EQ(exportKindLabel(Format::svg), "SVG");
    EXPECT_EQ(exportKindLabel(Format::png), "PNG");
    EXPECT_EQ(exportKindLabel(Format::pdf), "PDF");
    EXPECT_EQ(exportKindLabel(Format::html), "Static HTML");
}

} // namespace
} // namespace quillbrae
