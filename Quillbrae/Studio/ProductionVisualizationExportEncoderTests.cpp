/*
 * Tests for ProductionVisualizationExportEncoder, at two levels: whole exports of a small two-bar
 * chart, and single marks painted straight onto white images. The whole-export tests check colour
 * reading, the pixel and point limit, how the chart is stretched onto PNG and PDF pages,
 * transparency, emoji drawing, progress reports, cancellation, passed-on scene-builder errors, and
 * how encode chooses a path for each format. The mark tests check fills, outlines, dashes, text
 * size and text colour by reading back pixels or the box that holds any ink. PDF tests write their
 * bytes into a temporary directory and read them with external PDF tools, so those programs must
 * be installed.
 */
#include "Studio/ProductionVisualizationExportEncoder.h"

#include "Charts/VisualizationExportError.h"
#include "Charts/VisualizationRendererError.h"
#include "Platform/Cancellation.h"

#include "ChartPayloads.h"
#include "ExternalProgram.h"
#include "TabularValueShorthands.h"
#include "TemporaryDirectory.h"

#include <QImage>
#include <QPainter>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillbrae {
namespace {

using Channel = VisualizationChannel;
using Format = VisualizationExportFormat;
using Background = VisualizationExportBackground;
using Encoder = ProductionVisualizationExportEncoder;

using testing::chartOf;
using testing::chartTable;
using testing::integer;
using testing::null;
using testing::payloadOf;
using testing::text;

// Two bars of 10 and 20 papers. On the 960 by 560 canvas the first spans x 70 to 420 and y 275 to
// 490, the second x 490 to 840 and y 60 to 490; the x axis runs along y 490.
TabularDataset twoVenues()
{
    // The second row has twice the papers of the first, so its bar is twice as tall: 490 - 60 =
    // 430 against 490 - 275 = 215.
    return chartTable({{"venue", TabularType::string}, {"papers", TabularType::integer}},
                      {{text("Lancet"), integer(10)}, {text("Nature"), integer(20)}});
}

// Maps venue to x and papers to y. The provenance text is what the HTML test looks for. With
// default options the PDF test gets a 960 by 560 page.
VisualizationExportRequest barChart(const TabularDataset& table, Format format, VisualizationExportOptions options = {})
{
    return {
        .payload = payloadOf(
            chartOf(VisualizationTemplate::bar, {{Channel::x, "venue"}, {Channel::y, "papers"}}, table), table),
        .format = format,
        .options = options,
        .provenance = "Venues v1",
        .appearance = {},
    };
}

QByteArray drawn(const VisualizationExportRequest& request)
{
    // A default-constructed std::stop_token has no stop state, so this draw can never be
    // cancelled.
    return Encoder().drawExport(request, {}, {});
}

QImage drawnImage(const VisualizationExportRequest& request)
{
    // If the bytes are not a PNG the image comes back null, and the callers' size assertions then
    // fail.
    return QImage::fromData(drawn(request), "PNG");
}

QString colourAt(const QImage& image, int x, int y)
{
    // HexArgb puts alpha first, so an opaque colour reads as "#ff" followed by its rrggbb.
    return image.pixelColor(x, y).name(QColor::HexArgb);
}

// A blank white canvas of the scene's size, in its own units.
QImage whiteCanvas(int width = 960, int height = 560)
{
    QImage image(width, height, QImage::Format_RGBA8888_Premultiplied);
    // The canvas starts white so that isInk can treat any other colour as drawn.
    image.fill(Qt::white);
    return image;
}

void paint(QImage& image, const std::vector<VisualizationSceneMark>& marks, double scale = 1)
{
    // The painter ends when it leaves scope, which has to happen before the caller reads the
    // image. Scaling first lets the marks be given in canvas units.
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(scale, scale);
    for (const VisualizationSceneMark& mark : marks)
        Encoder::drawMark(mark, painter);
}

bool isInk(const QImage& image, int x, int y)
{
    // The comparison includes alpha, and antialiased edge pixels count as ink because they are not
    // pure white.
    return image.pixelColor(x, y) != QColor(Qt::white);
}

// The rows and the columns that hold any ink, as [first, last] pairs.
struct InkBounds {
    // -1 means no ink has been found yet, and the fields stay -1 for a blank image.
    int top = -1;
    int bottom = -1;
    int left = -1;
    int right = -1;
};

InkBounds inkBounds(const QImage& image)
{
    InkBounds bounds;
    // Scans row by row. Example: ink only at (7, 2) and (3, 5) gives top 2 (the first row found),
    // bottom 5 (the last row found), left min(7, 3) = 3 and right 7.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (!isInk(image, x, y))
                continue;
            if (bounds.top < 0)
                bounds.top = y;
            bounds.bottom = y;
            // left starts at -1, so a plain min would keep the -1. right needs no such care,
            // because max already replaces it.
            bounds.left = bounds.left < 0 ? x : std::min(bounds.left, x);
            bounds.right = std::max(bounds.right, x);
        }
    }
    return bounds;
}

VisualizationSceneStyle outlined(std::optional<std::string> fill, std::optional<std::string> stroke, double width,
                                 std::vector<double> dash = {})
{
    // Opacity 1 keeps the expected colours from being blended with the white beneath.
    return {.fill = std::move(fill),
            .stroke = std::move(stroke),
            .strokeWidth = width,
            .dash = std::move(dash),
            .opacity = 1,
            .cue = "series-1"};
}

TEST(ProductionVisualizationExportEncoder, ReadsColourTexts)
{
    // Every case must also come back fully opaque. "#fff" is read as 0x000fff, which gives red 0,
    // green 0x0f and blue 0xff. "#1203976a8" is read as 0x1203976a8, and its low three bytes are
    // 0x3976a8.
    const struct {
        std::string_view hex;
        QColor expected;
    } cases[] = {
        {"#3976a8", QColor(0x39, 0x76, 0xa8)},
        {"#FFFFFF", QColor(255, 255, 255)},
        {"x3976a8", QColor(0x39, 0x76, 0xa8)}, // the first character is dropped, whatever it is
        {"\u00e93976a8", QColor(0x39, 0x76, 0xa8)}, // a character of two bytes too
        {"#fff", QColor(0, 0x0f, 0xff)}, // one number, not a short form
        {"#1203976a8", QColor(0x39, 0x76, 0xa8)}, // only the low three bytes count
        {"", QColor(0, 0, 0)},
        {"#", QColor(0, 0, 0)},
        {"#zz0000", QColor(0, 0, 0)},
        {"#39 76a8", QColor(0, 0, 0)},
        {"#-1", QColor(0, 0, 0)},
        {"#1ffffffffffffffff", QColor(0, 0, 0)}, // beyond 64 bits
    };
    for (const auto& c : cases) {
        const QColor colour = Encoder::color(c.hex);
        EXPECT_EQ(colour, c.expected) << c.hex;
        EXPECT_EQ(colour.alpha(), 255) << c.hex;
    }
}

// The limit is inclusive: 2000 × 2000 × 1 = 4,000,000 is drawn, while 2001 × 2000 = 4,002,000 is
// refused. At scale 3, 1000 × 1000 becomes 3000 × 3000 = 9,000,000 and is refused; at scale 2 it
// is exactly 4,000,000.
TEST(ProductionVisualizationExportEncoder, RefusesCanvasesBeyondFourMillionPixelsOrPoints)
{
    const struct {
        Format format;
        VisualizationExportOptions options;
        bool drawn;
    } cases[] = {
        {Format::png, {2000, 2000, 1, Background::white}, true},
        {Format::png, {2001, 2000, 1, Background::white}, false},
        {Format::png, {1000, 1000, 3, Background::white}, false},
        {Format::png, {1000, 1000, 2, Background::transparent}, true},
        {Format::pdf, {2000, 2000, 4, Background::white}, true}, // points: the scale is not read
        {Format::pdf, {2001, 2000, 1, Background::white}, false},
        {Format::pdf, {960, 560, 1, Background::transparent}, false}, // a PDF has no transparent page
    };
    for (const auto& c : cases) {
        const std::string description = std::string(rawValue(c.format)) + " " + std::to_string(c.options.width) + "x"
            + std::to_string(c.options.height) + "@" + std::to_string(c.options.scale);
        std::vector<double> reports;
        try {
            const QByteArray bytes = Encoder().drawExport(barChart(twoVenues(), c.format, c.options),
                                                          [&](double f) { reports.push_back(f); }, {});
            EXPECT_TRUE(c.drawn) << description;
            EXPECT_FALSE(bytes.isEmpty()) << description;
        } catch (const VisualizationExportError& error) {
            EXPECT_FALSE(c.drawn) << description;
            EXPECT_EQ(error.kind(), VisualizationExportError::Kind::renderingFailed) << description;
            // The refusal must come before the first progress report, so nothing was reported.
            EXPECT_TRUE(reports.empty()) << description << ": refused before anything is drawn";
        }
    }
}

TEST(ProductionVisualizationExportEncoder, DrawsThePNGWithTheChartStretchedOverTheCanvas)
{
    // At scale 2 the 960 by 560 canvas fills 1920 by 1120 pixels, so each point below is a canvas
    // point doubled. x 245 is midway across the first bar (70 to 420), x 665 midway across the
    // second, and x 455 lies in the gap between them.
    const QImage plain = drawnImage(barChart(twoVenues(), Format::png, {960, 560, 2, Background::white}));
    ASSERT_EQ(plain.size(), QSize(1920, 1120));
    EXPECT_EQ(colourAt(plain, 2 * 245, 2 * 400), "#ff3976a8") << "inside the first bar";
    EXPECT_EQ(colourAt(plain, 2 * 665, 2 * 100), "#ff3976a8") << "inside the second bar";
    EXPECT_EQ(colourAt(plain, 2 * 245, 2 * 200), "#ffffffff") << "above the first bar";
    EXPECT_EQ(colourAt(plain, 2 * 455, 2 * 300), "#ffffffff") << "between the bars";
    EXPECT_EQ(colourAt(plain, 2 * 900, 2 * 490), "#ff555555") << "on the x axis";
    EXPECT_EQ(colourAt(plain, 2 * 70, 2 * 400), "#ff111111") << "on the first bar's outline";

    // Twice as wide at the same height: only the horizontal axis is stretched.
    const QImage wide = drawnImage(barChart(twoVenues(), Format::png, {1920, 560, 1, Background::white}));
    ASSERT_EQ(wide.size(), QSize(1920, 560));
    EXPECT_EQ(colourAt(wide, 830, 400), "#ff3976a8") << "the first bar reaches x 840";
    EXPECT_EQ(colourAt(wide, 850, 400), "#ffffffff");
    EXPECT_EQ(colourAt(wide, 830, 270), "#ffffffff") << "and still starts at y 275";
    EXPECT_EQ(colourAt(wide, 830, 280), "#ff3976a8");
}

TEST(ProductionVisualizationExportEncoder, LeavesATransparentPNGClearWhereNoMarkIsDrawn)
{
    // A corner and the space above the first bar keep alpha 0, while the bar itself is opaque.
    const QImage image = drawnImage(barChart(twoVenues(), Format::png, {960, 560, 1, Background::transparent}));
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(image.hasAlphaChannel());
    EXPECT_EQ(image.pixelColor(5, 5).alpha(), 0);
    EXPECT_EQ(image.pixelColor(245, 200).alpha(), 0);
    EXPECT_EQ(colourAt(image, 245, 400), "#ff3976a8");
}

TEST(ProductionVisualizationExportEncoder, WritesAOnePagePDFOfTheRequestedSizeWithItsTexts)
{
    const testing::TemporaryDirectory folder;
    const auto path = folder / "chart.pdf";
    // Scale 3 is given, yet the page is 1200 by 700 points, because a PDF does not use the scale.
    const QByteArray bytes = drawn(barChart(twoVenues(), Format::pdf, {1200, 700, 3, Background::white}));
    testing::writeFile(path, bytes.toStdString());

    // The tool's text output is matched by substring, including its column padding.
    const std::string info = testing::programOutput({"pdfinfo", path.string()});
    EXPECT_THAT(info, ::testing::HasSubstr("Pages:           1\n"));
    EXPECT_THAT(info, ::testing::HasSubstr("Page size:       1200 x 700 pts\n"));
    // The writer always adds an information dictionary, with its own name and the time; the title
    // and creator in it stay empty, and no author is named.
    EXPECT_THAT(info, ::testing::HasSubstr("Title:           \n"));
    EXPECT_THAT(info, ::testing::HasSubstr("Creator:         \n"));
    EXPECT_THAT(info, ::testing::Not(::testing::HasSubstr("Author:")));

    const std::string words = testing::programOutput({"pdftotext", path.string(), "-"});
    EXPECT_THAT(words, ::testing::HasSubstr("Papers per venue"));
    EXPECT_THAT(words, ::testing::HasSubstr("Lancet"));
    // Only the start of the footer line is checked, as text pulled from the PDF.
    EXPECT_THAT(words, ::testing::HasSubstr("Dataset 00000000-0000-0000-0000-000000000007 \u00b7 hash "));
}

TEST(ProductionVisualizationExportEncoder, PaintsThePDFPageLikeThePNG)
{
    const testing::TemporaryDirectory folder;
    testing::writeFile(folder / "chart.pdf", drawn(barChart(twoVenues(), Format::pdf)).toStdString());
    // At 72 dpi one point is one pixel, so the 960 by 560 page can be checked at canvas
    // coordinates.
    testing::runProgram(
        {"pdftoppm", "-png", "-r", "72", "-singlefile", (folder / "chart.pdf").string(), (folder / "page").string()});
    const QImage page((folder / "page.png").c_str());
    ASSERT_EQ(page.size(), QSize(960, 560));
    EXPECT_EQ(page.pixelColor(245, 400), QColor(0x39, 0x76, 0xa8));
    EXPECT_EQ(page.pixelColor(245, 200), QColor(Qt::white));
    EXPECT_EQ(page.pixelColor(5, 5), QColor(Qt::white));
}

// Emoji and symbols that the text face lacks are drawn from the fallback face, in the PNG and in the
// PDF alike, never as the empty box a face shows for a character it has no glyph for: the box that
// U+0378, which no face has, is drawn with.
TEST(ProductionVisualizationExportEncoder, DrawsEmojiInBothFormatsRatherThanEmptyBoxes)
{
    // Only the first venue's name changes between drawings; the rest of the chart is the same.
    const auto table = [](const char* venue) {
        return chartTable({{"venue", TabularType::string}, {"papers", TabularType::integer}},
                          {{text(venue), integer(10)}, {text("Nature"), integer(20)}});
    };
    // The first bar's label, at (70, 515), in a box of its own.
    const auto label = [](const QImage& image) { return image.copy(66, 500, 40, 20); };
    // This is the reference drawing of the empty box. Every emoji label, in PNG and in PDF, must
    // differ from it.
    const QImage missing = label(drawnImage(barChart(table("A ͸"), Format::png)));
    const testing::TemporaryDirectory folder;
    const auto pdfLabel = [&](const char* venue, const std::string& name) {
        testing::writeFile(folder / (name + ".pdf"), drawn(barChart(table(venue), Format::pdf)).toStdString());
        testing::runProgram({"pdftoppm", "-png", "-r", "72", "-singlefile", (folder / (name + ".pdf")).string(),
                             (folder / name).string()});
        return label(QImage((folder / (name + ".png")).c_str()));
    };
    const QImage missingInPDF = pdfLabel("A ͸", "missing");
    for (const char* venue : {"A 😀", "A ❤", "A 🚀"}) {
        SCOPED_TRACE(venue);
        const QImage png = label(drawnImage(barChart(table(venue), Format::png)));
        EXPECT_NE(png, missing);
        // The label "A" alone is drawn as well; a rightmost ink column that differs from it shows
        // that something follows the letter.
        EXPECT_NE(inkBounds(png).right, inkBounds(label(drawnImage(barChart(table("A"), Format::png)))).right)
            << "something is drawn after the letter";
        EXPECT_NE(pdfLabel(venue, "emoji"), missingInPDF);
    }
    // pdfLabel rewrites emoji.pdf on each pass, so the font listing is taken from the last venue's
    // PDF.
    const std::string fonts = testing::programOutput({"pdffonts", (folder / "emoji.pdf").string()});
    EXPECT_THAT(fonts, ::testing::HasSubstr("Symbola")) << "the PDF carries the face it draws with";
}

TEST(ProductionVisualizationExportEncoder, FillsAndOutlinesShapesAsTheirStylesSay)
{
    // With a 6-unit outline on the edge at x 20, the stroke covers about x 17 to 23, so (21, 50)
    // lies on it. (10, 50) is outside every shape. The circle, centred at (50, 50) with radius 30,
    // has its left edge at x 20 too.
    const auto rect = [](VisualizationSceneStyle style) {
        return VisualizationSceneMark{VisualizationSceneMark::Rect{20, 20, 60, 60, std::move(style), "a"}};
    };
    const auto circle = [](VisualizationSceneStyle style) {
        return VisualizationSceneMark{VisualizationSceneMark::Circle{50, 50, 30, std::move(style), "a"}};
    };
    const QColor red(255, 0, 0);
    const QColor blue(0, 0, 255);
    const QColor white(Qt::white);
    const struct {
        const char* name;
        VisualizationSceneMark mark;
        QColor edge; // at (21, 50), on the left side of the outline
        QColor inside; // at (50, 50)
    } cases[] = {
        {"filled and outlined rect", rect(outlined("#ff0000", "#0000ff", 6)), blue, red},
        {"filled rect", rect(outlined("#ff0000", std::nullopt, 6)), red, red},
        {"outlined rect", rect(outlined(std::nullopt, "#0000ff", 6)), blue, white},
        {"filled and outlined circle", circle(outlined("#ff0000", "#0000ff", 6)), blue, red},
        {"filled circle", circle(outlined("#ff0000", std::nullopt, 6)), red, red},
    };
    for (const auto& c : cases) {
        // Each case starts from a fresh canvas, so no case inherits another's painting.
        QImage image = whiteCanvas(100, 100);
        paint(image, {c.mark});
        EXPECT_EQ(image.pixelColor(21, 50), c.edge) << c.name;
        EXPECT_EQ(image.pixelColor(50, 50), c.inside) << c.name;
        EXPECT_EQ(image.pixelColor(10, 50), white) << c.name;
    }
}

TEST(ProductionVisualizationExportEncoder, KeepsTheColourOfAnEarlierMarkWhereAStyleHasNone)
{
    QImage image = whiteCanvas(100, 100);
    paint(image,
          {
              {VisualizationSceneMark::Rect{0, 0, 10, 10, outlined("#ff0000", "#0000ff", 2), "a"}},
              {VisualizationSceneMark::Rect{20, 20, 60, 60, outlined(std::nullopt, std::nullopt, 6), "b"}},
          });
    // The second mark's style has no stroke colour, so its outline is drawn in the blue left by
    // the first mark.
    EXPECT_EQ(image.pixelColor(21, 50), QColor(0, 0, 255)) << "outlined in the last stroke colour";
    EXPECT_EQ(image.pixelColor(50, 50), QColor(Qt::white));
}

TEST(ProductionVisualizationExportEncoder, MeasuresDashesInCanvasUnitsWhateverTheWidth)
{
    // Qt measures a pen's dash pattern in multiples of the pen width. Equal runs at widths 1 and 4
    // therefore show that the pattern has been turned back into canvas units.
    for (const double width : {1.0, 4.0}) {
        QImage image = whiteCanvas(200, 20);
        paint(image,
              {{VisualizationSceneMark::Line{0, 10, 200, 10, outlined(std::nullopt, "#000000", width, {8, 4})}}});
        std::vector<int> runs;
        bool inked = isInk(image, 0, 10);
        int length = 0;
        // A run is recorded only when the ink changes. Seven runs total 8+4+8+4+8+4+8 = 44, and
        // the gap from x 44 to 47 is never pushed, because no change ends it before x 48.
        for (int x = 0; x < 48; ++x) {
            if (isInk(image, x, 10) != inked) {
                runs.push_back(length);
                inked = !inked;
                length = 0;
            }
            ++length;
        }
        EXPECT_THAT(runs, ::testing::ElementsAre(8, 4, 8, 4, 8, 4, 8)) << "width " << width;
    }
}

TEST(ProductionVisualizationExportEncoder, WritesTextsInHelveticasMetricsAndSmallerWhenLong)
{
    const auto textOf = [](std::size_t length) {
        // The canvas is 800 wide, so 80 H's at size 11, about 634 pixels, fit inside it.
        QImage image = whiteCanvas(800, 40);
        paint(image,
              {{VisualizationSceneMark::Text{10, 30, std::string(length, 'H'), VisualizationSceneStyle::text()}}});
        return inkBounds(image);
    };
    // An H is 0.722 em wide in Helvetica, with about 0.077 em of space on either side of its stem.
    const InkBounds eighty = textOf(80);
    // 80 × 0.722 × 11 = 635.36, less 2 × 0.077 × 11 = 1.69, gives about 633.7 pixels of ink.
    EXPECT_NEAR(eighty.right - eighty.left + 1, 80 * 0.722 * 11 - 2 * 0.077 * 11, 3);
    EXPECT_NEAR(eighty.bottom, 29, 1) << "standing on the baseline";
    EXPECT_NEAR(30 - eighty.top, 0.72 * 11, 1.5) << "capitals of size 11";
    const InkBounds eightyOne = textOf(81);
    // One more character drops the size from 11 to 7: 81 × 0.722 × 7 - 2 × 0.077 × 7 ≈ 408.3
    // pixels.
    EXPECT_NEAR(eightyOne.right - eightyOne.left + 1, 81 * 0.722 * 7 - 2 * 0.077 * 7, 3);
    EXPECT_NEAR(30 - eightyOne.top, 0.72 * 7, 1.5) << "capitals of size 7";
}

TEST(ProductionVisualizationExportEncoder, ColoursTextsByTheirFill)
{
    VisualizationSceneStyle red = VisualizationSceneStyle::text();
    red.fill = "#ff0000";
    VisualizationSceneStyle unfilled = VisualizationSceneStyle::text();
    // An unfilled text style is expected to take the same dark colour as the default style, not
    // black.
    unfilled.fill = std::nullopt;
    const struct {
        VisualizationSceneStyle style;
        QColor expected;
    } cases[] = {
        {VisualizationSceneStyle::text(), QColor(0x20, 0x24, 0x2a)},
        {red, QColor(255, 0, 0)},
        {unfilled, QColor(0x20, 0x24, 0x2a)},
    };
    for (const auto& c : cases) {
        // Eight times as large, so that the stem of the H is wider than a pixel or two of its edges.
        QImage image = whiteCanvas(200, 280);
        paint(image, {{VisualizationSceneMark::Text{2, 30, "H", c.style}}}, 8);
        // Row 200 is canvas y 25, inside the capital, which at size 11 spans about y 22 to 30.
        // Three pixels in from the leftmost ink lands inside the stem rather than on its
        // antialiased edge.
        EXPECT_EQ(image.pixelColor(inkBounds(image).left + 3, 200), c.expected) << c.expected.name().toStdString();
    }
}

TEST(ProductionVisualizationExportEncoder, ReportsItsProgressAndStopsWhenCancelled)
{
    std::vector<double> reports;
    // The whole sequence is checked exactly. The scene has fewer than 16 marks, so its drawing
    // reports only once.
    Encoder().drawExport(barChart(twoVenues(), Format::png), [&](double f) { reports.push_back(f); }, {});
    // 8 marks: the title, two axes, two bars with their names, and the footer.
    EXPECT_THAT(reports, ::testing::ElementsAre(0.1, 0.15, 0.82, 0.9, 1.0));

    std::stop_source stop;
    reports.clear();
    // The stop is requested from inside the callback at 0.15, so the next cancellation test throws
    // and no further report is made.
    EXPECT_THROW(Encoder().drawExport(
                     barChart(twoVenues(), Format::pdf),
                     [&](double f) {
                         reports.push_back(f);
                         if (f >= 0.15)
                             stop.request_stop();
                     },
                     stop.get_token()),
                 CancellationError);
    EXPECT_THAT(reports, ::testing::ElementsAre(0.1, 0.15));
}

TEST(ProductionVisualizationExportEncoder, PassesTheSceneBuildersErrorsOn)
{
    // A null where papers needs a number makes the scene builder fail.
    const TabularDataset unnumbered =
        chartTable({{"venue", TabularType::string}, {"papers", TabularType::integer}}, {{text("Lancet"), null}});
    for (const Format format : {Format::png, Format::pdf}) {
        try {
            drawn(barChart(unnumbered, format));
            ADD_FAILURE() << rawValue(format) << ": drawn";
        } catch (const VisualizationRendererError& error) {
            // The error is compared whole, so it must reach the caller unchanged rather than
            // wrapped as an export error.
            EXPECT_EQ(error, VisualizationRendererError::invalidNumber("papers", 1)) << rawValue(format);
        }
    }
}

TEST(ProductionVisualizationExportEncoder, EncodesEachFormatFromTheRenderedSVGOrTheScene)
{
    const std::string svg = "<svg>rendered</svg>";
    std::vector<double> reports;
    const auto encoded = [&](Format format) {
        reports.clear();
        // reports is cleared on each call, so each expectation below sees only that format's
        // reports.
        return Encoder().encode(svg, barChart(twoVenues(), format), [&](double f) { reports.push_back(f); }, {});
    };
    // SVG comes back byte for byte as given, with nothing added.
    EXPECT_EQ(encoded(Format::svg), QByteArray::fromStdString(svg));
    EXPECT_THAT(reports, ::testing::ElementsAre(0.05, 1.0));

    const QByteArray page = encoded(Format::html);
    EXPECT_TRUE(page.startsWith("<!doctype html>"));
    // The rendered SVG is placed between a closing paragraph and the data-table heading.
    EXPECT_TRUE(page.contains("</p><svg>rendered</svg><h2>Data table</h2>"));
    EXPECT_TRUE(page.contains("<h2>Provenance</h2><p>Venues v1</p>"));
    EXPECT_THAT(reports, ::testing::ElementsAre(0.05, 0.1, 0.9, 1.0));

    EXPECT_TRUE(encoded(Format::png).startsWith("\x89PNG\r\n\x1a\n"));
    // encode's own 0.05 comes first, followed by the sequence drawExport reports.
    EXPECT_THAT(reports, ::testing::ElementsAre(0.05, 0.1, 0.15, 0.82, 0.9, 1.0));
    EXPECT_TRUE(encoded(Format::pdf).startsWith("%PDF-"));

    std::stop_source stop;
    // Even SVG, which draws nothing, throws once stop is already requested.
    stop.request_stop();
    EXPECT_THROW(Encoder().encode(svg, barChart(twoVenues(), Format::svg), {}, stop.get_token()), CancellationError);
}

} // namespace
} // namespace quillbrae
