#include "Charts/VisualizationSceneBuilder.h"

#include "Charts/ChartNumberText.h"
#include "Charts/VisualizationRendererError.h"
#include "Platform/JSONTextWriter.h"
#include "Tabular/ColumnNameIndex.h"
#include "Visualization/VisualizationSpecError.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <optional>

namespace quillbrae::VisualizationRenderer {

namespace {

constexpr double kCanvasWidth = 960;
constexpr double kCanvasHeight = 560;
constexpr double kCategoryLabelBaseline = 515;

const char* const kDataOutline = "#111111";
const char* const kAxisColour = "#555555";

const char* rootColour(VisualizationPaletteRoot root)
{
    switch (root) {
    case VisualizationPaletteRoot::blue:
        return "#3976a8";
    case VisualizationPaletteRoot::gold:
        return "#a36f00";
    case VisualizationPaletteRoot::orange:
        return "#c25117";
    case VisualizationPaletteRoot::olive:
        return "#65752a";
    case VisualizationPaletteRoot::pink:
        return "#ad4773";
    }
    return "#3976a8";
}

// With high contrast, the two high-contrast colours whatever the palette; otherwise one colour per
// root of the palette, in its order.
std::vector<std::string> colors(const VisualizationPalette& palette, bool highContrast)
{
    if (highContrast)
        return {"#005fcc", "#f3a712"};
    std::vector<std::string> list;
    for (const VisualizationPaletteRoot root : palette.roots())
        list.emplace_back(rootColour(root));
    return list;
}

VisualizationSceneStyle outlineStyle(const char* cue)
{
    return {.fill = std::nullopt, .stroke = kAxisColour, .strokeWidth = 1, .dash = {}, .opacity = 1, .cue = cue};
}

// Data mark i takes colour slot i mod k; with differentiation, every odd mark is dashed, so that
// neighbours differ by more than their colour.
VisualizationSceneStyle seriesStyle(std::size_t index, const std::vector<std::string>& colours,
                                    const VisualizationRenderAppearance& appearance, double opacity)
{
    const std::size_t slot = index % colours.size();
    return {
        .fill = colours[slot],
        .stroke = kDataOutline,
        .strokeWidth = appearance.highContrast ? 3.0 : 1.0,
        .dash =
            appearance.differentiateWithoutColor && index % 2 == 1 ? std::vector<double>{6, 3} : std::vector<double>{},
        .opacity = opacity,
        .cue = "series-" + std::to_string(slot + 1),
    };
}

VisualizationSceneMark textMark(double x, double y, std::string value)
{
    static const SharedSceneStyle text(VisualizationSceneStyle::text());
    return {VisualizationSceneMark::Text{x, y, std::move(value), text}};
}

// A cell as a category name or node name.
std::string labelText(const TabularColumnCells& cells, std::size_t row)
{
    switch (cells.kind(row)) {
    case TabularValue::Kind::string:
        return std::string{cells.stringValue(row)};
    case TabularValue::Kind::integer:
        return std::to_string(cells.integerValue(row));
    case TabularValue::Kind::double_:
        return threeDecimalText(cells.doubleValue(row));
    case TabularValue::Kind::boolean:
        return cells.booleanValue(row) ? "true" : "false";
    case TabularValue::Kind::null:
        return {};
    }
    return {};
}

// The shortest text that reads back as the same double, with a fractional part in plain notation
// (3.0, 0.25) and exponent notation for very large or small magnitudes.
std::string plainText(double value)
{
    return JSONTextWriter::numberText(value);
}

std::optional<double> numberIn(const TabularColumnCells& cells, std::size_t row)
{
    if (cells.kind(row) == TabularValue::Kind::integer)
        return static_cast<double>(cells.integerValue(row));
    if (cells.kind(row) == TabularValue::Kind::double_ && std::isfinite(cells.doubleValue(row)))
        return cells.doubleValue(row);
    return std::nullopt;
}

// The range a numeric scale spans.
struct ValueDomain {
    double low = 0;
    double high = 1;

    // A scale of values measured from zero, where a mark's length or position against zero is what
    // it says: always including zero, and -1 to 1 when every value is zero.
    static ValueDomain of(const std::vector<double>& values)
    {
        if (values.empty())
            return {};
        const auto [smallest, largest] = std::minmax_element(values.begin(), values.end());
        ValueDomain domain{std::min(0.0, *smallest), std::max(0.0, *largest)};
        if (domain.low == domain.high)
            return {-1, 1};
        return domain;
    }

    // A scale of positions, such as years, where zero means nothing: the values' own range, one
    // either side of a single value so that it sits in the middle.
    static ValueDomain spanning(const std::vector<double>& values)
    {
        if (values.empty())
            return {};
        const auto [smallest, largest] = std::minmax_element(values.begin(), values.end());
        if (*smallest == *largest)
            return {*smallest - 1, *largest + 1};
        return {*smallest, *largest};
    }

    // Where a value lies between the ends, from 0 at the low end to 1 at the high end. Not finite
    // when the span itself exceeds the range of doubles.
    double fraction(double value) const { return (value - low) / (high - low); }
};

// Texts without repeats in order of first occurrence, each with its place; canonically equivalent
// spellings are one text, as everywhere in the system.
class Categories {
public:
    std::size_t place(const std::string& text)
    {
        const auto [number, isNew] = index_.insert(text);
        if (isNew)
            names_.push_back(text);
        return number;
    }

    std::size_t count() const { return names_.size(); }
    const std::vector<std::string>& names() const { return names_; }

private:
    ColumnNameIndex index_;
    std::vector<std::string> names_;
};

// Node j of m sits at angle 2πj/m on the network circle, node 0 at (690, 275), clockwise on screen.
VisualizationScenePoint nodePosition(std::size_t place, std::size_t count)
{
    const double angle = 2 * std::numbers::pi * static_cast<double>(place) / static_cast<double>(count);
    return {480 + 210 * std::cos(angle), 275 + 210 * std::sin(angle)};
}

class SceneBuilder {
public:
    SceneBuilder(const VisualizationRendererPayload& payload, const VisualizationRenderAppearance& appearance,
                 VisualizationSceneMarkSink& marks)
        : spec_(payload.specification()), dataset_(payload.dataset()), appearance_(appearance), marks_(marks)
    {
    }

    VisualizationScene build()
    {
        for (const VisualizationMapping& mapping : spec_.mappings)
            fields_.emplace(mapping.channel, mapping.field);
        spec_.validateOutputMappings(dataset_.columns());
        // The payload checks only the mappings; a palette without roots would leave data marks
        // without a colour slot.
        if (!spec_.palette.isValid())
            throw VisualizationSpecError::invalidPalette();
        colours_ = colors(spec_.palette, appearance_.highContrast);
        // A style repeats with the colour slot and, differentiating, with every second mark.
        const std::size_t period =
            appearance_.differentiateWithoutColor && colours_.size() % 2 == 1 ? 2 * colours_.size() : colours_.size();
        for (std::size_t index = 0; index < period; ++index)
            seriesStyles_.push_back(seriesStyle(index, colours_, appearance_, 1));

        marks_.add(textMark(24, 28, spec_.title));
        marks_.add({VisualizationSceneMark::Line{60, 490, 920, 490, outlineStyle("x-axis")}});
        marks_.add({VisualizationSceneMark::Line{60, 50, 60, 490, outlineStyle("y-axis")}});
        switch (spec_.template_) {
        case VisualizationTemplate::bar:
            addBars();
            break;
        case VisualizationTemplate::line:
            addLine();
            break;
        case VisualizationTemplate::scatter:
            addScatter();
            break;
        case VisualizationTemplate::heatmap:
            addHeatmap();
            break;
        case VisualizationTemplate::treemap:
            addTreemap();
            break;
        case VisualizationTemplate::network:
            addNetwork();
            break;
        }
        std::string provenance =
            "Dataset " + spec_.datasetVersionID.lowercaseString() + " \u00b7 hash " + spec_.datasetContentHash;
        marks_.add(textMark(24, 548, provenance));
        return {
            .width = kCanvasWidth,
            .height = kCanvasHeight,
            .title = spec_.title,
            .accessibilitySummary = spec_.accessibility.summary,
            .provenance = std::move(provenance),
            .marks = {},
        };
    }

private:
    const std::string& field(VisualizationChannel channel) const
    {
        const auto found = fields_.find(channel);
        if (found == fields_.end())
            throw VisualizationRendererError::missingChannel(channel);
        return found->second;
    }

    const TabularColumnCells& column(const std::string& field) const
    {
        const std::optional<std::size_t> index = columnIndex(dataset_.columns(), field);
        if (!index)
            throw VisualizationRendererError::malformedPayload();
        return dataset_.cells(*index);
    }

    std::size_t rowCount() const { return dataset_.rowCount(); }

    std::vector<double> numbers(const std::string& field) const
    {
        const TabularColumnCells& cells = column(field);
        std::vector<double> values;
        values.reserve(rowCount());
        for (std::size_t row = 0; row < rowCount(); ++row) {
            const std::optional<double> number = numberIn(cells, row);
            if (!number)
                throw VisualizationRendererError::invalidNumber(field, blankCells(cells));
            values.push_back(*number);
        }
        return values;
    }

    std::size_t blankCells(const TabularColumnCells& cells) const
    {
        std::size_t count = 0;
        for (std::size_t row = 0; row < rowCount(); ++row)
            count += cells.isNull(row) ? 1 : 0;
        return count;
    }

    // Every number of the field, or nothing as soon as one cell is no number or the column is absent.
    std::optional<std::vector<double>> numbersIfAll(const std::string& field) const
    {
        const std::optional<std::size_t> index = columnIndex(dataset_.columns(), field);
        if (!index)
            return std::nullopt;
        const TabularColumnCells& cells = dataset_.cells(*index);
        std::vector<double> values;
        values.reserve(rowCount());
        for (std::size_t row = 0; row < rowCount(); ++row) {
            const std::optional<double> number = numberIn(cells, row);
            if (!number)
                return std::nullopt;
            values.push_back(*number);
        }
        return values;
    }

    std::vector<std::string> labels(const std::string& field) const
    {
        const TabularColumnCells& cells = column(field);
        std::vector<std::string> texts;
        texts.reserve(rowCount());
        for (std::size_t row = 0; row < rowCount(); ++row)
            texts.push_back(labelText(cells, row));
        return texts;
    }

    // A position or size computed from the field's numbers. A non-finite one would reach the
    // SVG as "nan" or "inf", which no viewer draws, so the chart is refused instead.
    static double placed(double number, const std::string& field)
    {
        if (!std::isfinite(number))
            throw VisualizationRendererError::invalidNumber(field, 0);
        return number;
    }

    // The style of data mark i, from the styles of its colour slot and dash made once per scene and
    // shared by every mark of full opacity.
    SharedSceneStyle series(std::size_t index, double opacity) const
    {
        const SharedSceneStyle& shared = seriesStyles_[index % seriesStyles_.size()];
        if (opacity == shared->opacity)
            return shared;
        VisualizationSceneStyle style = shared;
        style.opacity = opacity;
        return style;
    }

    void addBars()
    {
        const std::string& xField = field(VisualizationChannel::x);
        const std::string& yField = field(VisualizationChannel::y);
        const std::vector<double> ys = numbers(yField);
        const ValueDomain domain = ValueDomain::of(ys);
        const double base = placed(490 - domain.fraction(0) * 430, yField);
        const TabularColumnCells& xs = column(xField);
        const auto n = static_cast<double>(ys.size());
        marks_.expect(2 * ys.size() + 1); // and the provenance line
        for (std::size_t i = 0; i < ys.size(); ++i) {
            const double top = placed(490 - domain.fraction(ys[i]) * 430, yField);
            const double left = 70 + static_cast<double>(i) * 840 / n;
            std::string label = labelText(xs, i);
            marks_.add({VisualizationSceneMark::Rect{left, std::min(top, base), 700 / n,
                                                     std::max(std::abs(base - top), 1.0), series(i, 1), label}});
            marks_.add(textMark(left, kCategoryLabelBaseline, std::move(label)));
        }
    }

    void addLine()
    {
        const std::string& xField = field(VisualizationChannel::x);
        const std::string& yField = field(VisualizationChannel::y);
        const std::vector<double> ys = numbers(yField);
        const ValueDomain yDomain = ValueDomain::of(ys);
        // Any x cell that is no number, for whatever reason, makes the x scale categorical. A
        // numeric x is a position along the line (years, say), so it spans the data alone.
        const std::optional<std::vector<double>> xs = numbersIfAll(xField);
        const ValueDomain xDomain = xs ? ValueDomain::spanning(*xs) : ValueDomain{};
        const auto n = ys.size();
        const auto steps = static_cast<double>(std::max<std::size_t>(n, 2) - 1);

        std::vector<double> px;
        px.reserve(n);
        VisualizationSceneMark::Polyline polyline;
        polyline.points.reserve(n);
        for (std::size_t i = 0; i < n; ++i) {
            px.push_back(xs ? placed(70 + xDomain.fraction((*xs)[i]) * 830, xField)
                            : 70 + static_cast<double>(i) * 830 / steps);
            polyline.points.push_back({px.back(), placed(480 - yDomain.fraction(ys[i]) * 420, yField)});
        }
        polyline.style = VisualizationSceneStyle{
            .fill = std::nullopt,
            .stroke = colours_.front(),
            .strokeWidth = appearance_.highContrast ? 3.0 : 2.0,
            .dash = appearance_.differentiateWithoutColor ? std::vector<double>{8, 3} : std::vector<double>{},
            .opacity = 1,
            .cue = "series-1",
        };
        marks_.add({std::move(polyline)});
        std::vector<std::string> xLabels = labels(xField);
        marks_.expect(n + 1);
        for (std::size_t i = 0; i < n; ++i)
            marks_.add(textMark(px[i], kCategoryLabelBaseline, std::move(xLabels[i])));
    }

    void addScatter()
    {
        const std::string& xField = field(VisualizationChannel::x);
        const std::string& yField = field(VisualizationChannel::y);
        const std::vector<double> xs = numbers(xField);
        const std::vector<double> ys = numbers(yField);
        const ValueDomain xDomain = ValueDomain::of(xs);
        const ValueDomain yDomain = ValueDomain::of(ys);
        marks_.expect(xs.size() + 1); // and the provenance line
        for (std::size_t i = 0; i < xs.size(); ++i) {
            marks_.add({VisualizationSceneMark::Circle{placed(70 + xDomain.fraction(xs[i]) * 830, xField),
                                                       placed(480 - yDomain.fraction(ys[i]) * 420, yField), 5,
                                                       series(i, 1), plainText(xs[i]) + ", " + plainText(ys[i])}});
        }
    }

    void addHeatmap()
    {
        const std::string& xField = field(VisualizationChannel::x);
        const std::string& yField = field(VisualizationChannel::y);
        const std::string& colorField = field(VisualizationChannel::color);
        const std::vector<std::string> xTexts = labels(xField);
        const std::vector<std::string> yTexts = labels(yField);
        Categories columns;
        Categories rowCategories;
        std::vector<std::size_t> columnPlaces;
        std::vector<std::size_t> rowPlaces;
        for (std::size_t i = 0; i < xTexts.size(); ++i) {
            columnPlaces.push_back(columns.place(xTexts[i]));
            rowPlaces.push_back(rowCategories.place(yTexts[i]));
        }
        const std::vector<double> values = numbers(colorField);
        const ValueDomain domain = ValueDomain::of(values);
        const auto nx = static_cast<double>(columns.count());
        const auto ny = static_cast<double>(rowCategories.count());
        for (std::size_t i = 0; i < values.size(); ++i) {
            const double opacity = placed(0.15 + 0.85 * domain.fraction(values[i]), colorField);
            marks_.add({VisualizationSceneMark::Rect{
                70 + static_cast<double>(columnPlaces[i]) * 820 / nx, 55 + static_cast<double>(rowPlaces[i]) * 420 / ny,
                820 / nx, 420 / ny, series(i, opacity), xTexts[i] + " / " + yTexts[i] + ": " + plainText(values[i])}});
        }
    }

    // One horizontal strip, each row as wide as its share of the total size.
    void addTreemap()
    {
        const std::string& labelField = field(VisualizationChannel::label);
        const std::string& sizeField = field(VisualizationChannel::size);
        std::vector<double> sizes = numbers(sizeField);
        double sum = 0;
        for (double& size : sizes) {
            size = std::max(size, 0.0);
            sum += size;
        }
        // With a sum beyond the range of doubles every share would come out as zero.
        const double total = placed(std::max(sum, 1.0), sizeField);
        const TabularColumnCells& labelCells = column(labelField);
        double left = 60;
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            const double width = placed(sizes[i] * 850 / total, sizeField);
            std::string label = labelText(labelCells, i);
            marks_.add({VisualizationSceneMark::Rect{left, 75, width, 400, series(i, 1), label}});
            marks_.add(textMark(left + 6, 98, std::move(label)));
            left += width;
        }
    }

    // Nodes on a circle, edges first so that the nodes and their names lie on top.
    void addNetwork()
    {
        const std::string& sourceField = field(VisualizationChannel::source);
        const std::string& targetField = field(VisualizationChannel::target);
        const TabularColumnCells& sources = column(sourceField);
        const TabularColumnCells& targets = column(targetField);
        Categories nodes;
        std::vector<std::pair<std::size_t, std::size_t>> edges;
        for (std::size_t row = 0; row < rowCount(); ++row) {
            const std::size_t source = nodes.place(labelText(sources, row));
            edges.emplace_back(source, nodes.place(labelText(targets, row)));
        }
        const std::size_t m = nodes.count();
        for (const auto& [source, target] : edges) {
            const VisualizationScenePoint from = nodePosition(source, m);
            const VisualizationScenePoint to = nodePosition(target, m);
            marks_.add({VisualizationSceneMark::Line{from.x, from.y, to.x, to.y, outlineStyle("edge")}});
        }
        for (std::size_t j = 0; j < m; ++j) {
            const VisualizationScenePoint position = nodePosition(j, m);
            const std::string& name = nodes.names()[j];
            marks_.add({VisualizationSceneMark::Circle{position.x, position.y, 9, series(j, 1), name}});
            marks_.add(textMark(position.x + 12, position.y + 4, name));
        }
    }

    const VisualizationSpec& spec_;
    const TabularDataset& dataset_;
    const VisualizationRenderAppearance appearance_;
    std::map<VisualizationChannel, std::string> fields_;
    std::vector<std::string> colours_;
    std::vector<SharedSceneStyle> seriesStyles_;
    VisualizationSceneMarkSink& marks_;
};

// The marks of a whole scene.
class CollectedSceneMarks final : public VisualizationSceneMarkSink {
public:
    void expect(std::size_t count) override { marks.reserve(marks.size() + count); }
    void add(VisualizationSceneMark mark) override { marks.push_back(std::move(mark)); }

    std::vector<VisualizationSceneMark> marks;
};

} // namespace

VisualizationScene scene(const VisualizationRendererPayload& payload, const VisualizationRenderAppearance& appearance)
{
    CollectedSceneMarks marks;
    VisualizationScene laidOut = scene(payload, appearance, marks);
    laidOut.marks = std::move(marks.marks);
    return laidOut;
}

VisualizationScene scene(const VisualizationRendererPayload& payload, const VisualizationRenderAppearance& appearance,
                         VisualizationSceneMarkSink& marks)
{
    return SceneBuilder{payload, appearance, marks}.build();
}

} // namespace quillbrae::VisualizationRenderer
