#include "Charts/VisualizationPreviewScene.h"

#include "Charts/ChartTypography.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string_view>
#include <type_traits>
#include <utility>

namespace quillbrae::VisualizationRenderer {

namespace {

using Mark = VisualizationSceneMark;

// What of a mark is painted: its case, its geometry, its style and its text. Styles are told apart
// by the object a scene shares among its marks, so two equal styles made apart count as different,
// which at worst leaves a repeat in place.
struct PaintedMarkKey {
    std::size_t kind = 0;
    std::array<double, 4> geometry{};
    const VisualizationSceneStyle* style = nullptr;
    std::string_view text;

    friend bool operator==(const PaintedMarkKey&, const PaintedMarkKey&) = default;
};

struct PaintedMarkKeyHash {
    std::size_t operator()(const PaintedMarkKey& key) const
    {
        std::size_t hash = std::hash<std::string_view>{}(key.text) ^ std::hash<const void*>{}(key.style);
        hash = hash * 31 + key.kind;
        for (const double value : key.geometry) // 0 and -0 are one place
            hash = hash * 1'000'003 + std::hash<std::uint64_t>{}(value == 0 ? 0 : std::bit_cast<std::uint64_t>(value));
        return hash;
    }
};

PaintedMarkKey paintedKey(const Mark& mark)
{
    return std::visit(
        [&](const auto& shape) -> PaintedMarkKey {
            using Shape = std::decay_t<decltype(shape)>;
            if constexpr (std::is_same_v<Shape, Mark::Rect>)
                return {0, {shape.x, shape.y, shape.width, shape.height}, &*shape.style, {}};
            else if constexpr (std::is_same_v<Shape, Mark::Circle>)
                return {1, {shape.x, shape.y, shape.radius, 0}, &*shape.style, {}};
            else if constexpr (std::is_same_v<Shape, Mark::Line>)
                return {2, {shape.x1, shape.y1, shape.x2, shape.y2}, &*shape.style, {}};
            else if constexpr (std::is_same_v<Shape, Mark::Text>)
                return {3, {shape.x, shape.y, 0, 0}, &*shape.style, shape.value};
            else
                return {4, {}, &*shape.style, {}}; // never asked: each line is kept apart
        },
        mark.shape);
}

// For each of `count` keys, how often it occurs where it occurs last, and 0 where it occurs again
// later. Sorted by hash rather than kept in a map: a map's node for each of a hundred thousand
// marks would cost more than the search saves.
template <typename KeyOf>
std::vector<std::size_t> repeatsAtLast(std::size_t count, const KeyOf& keyOf)
{
    constexpr std::size_t kCounted = std::numeric_limits<std::size_t>::max();
    std::vector<std::pair<std::size_t, std::size_t>> hashed; // hash and index
    hashed.reserve(count);
    for (std::size_t index = 0; index < count; ++index)
        hashed.emplace_back(PaintedMarkKeyHash{}(keyOf(index)), index);
    std::ranges::sort(hashed);
    std::vector<std::size_t> repeats(count, 0);
    for (std::size_t begin = 0; begin < hashed.size();) {
        std::size_t end = begin + 1;
        while (end < hashed.size() && hashed[end].first == hashed[begin].first)
            ++end;
        // Indices ascend within one hash; keys of one hash are nearly always equal.
        for (std::size_t first = begin; first < end; ++first) {
            if (hashed[first].second == kCounted)
                continue;
            const PaintedMarkKey key = keyOf(hashed[first].second);
            std::size_t occurrences = 0;
            std::size_t last = 0;
            for (std::size_t other = first; other < end; ++other) {
                if (hashed[other].second != kCounted && keyOf(hashed[other].second) == key) {
                    ++occurrences;
                    last = hashed[other].second;
                    hashed[other].second = kCounted;
                }
            }
            repeats[last] = occurrences;
        }
        begin = end;
    }
    return repeats;
}

void appendRepeated(std::vector<Mark>& marks, Mark mark, std::size_t count)
{
    const bool lineOrText =
        std::holds_alternative<Mark::Line>(mark.shape) || std::holds_alternative<Mark::Text>(mark.shape);
    const std::size_t most = lineOrText ? kRepeatsOfALineOrTextSeenApart : kRepeatsOfAShapeSeenApart;
    for (std::size_t copy = 1; copy < std::min(count, most); ++copy)
        marks.push_back(mark);
    marks.push_back(std::move(mark));
}

PaintedMarkKey segmentKey(const Mark::Polyline& line, std::size_t index)
{
    const auto& points = line.points;
    return {2, {points[index].x, points[index].y, points[index + 1].x, points[index + 1].y}, &*line.style, {}};
}

// The points of a line that a pixel column shows of each run of consecutive points within it: the
// run's first and last, and its highest and lowest, in the order the line meets them. A line of one
// colour through them covers the pixels the whole run covers, as the run reaches no higher or lower
// and enters and leaves the column at the same places. Each segment is stroked on its own, a dash
// pattern starting again on each, so a segment no longer than `longestPaintedWhole` is painted
// whole: a run is reduced only where each of its segments is, and joined by segments as short, so
// that it stays painted whole. Says whether any point was left out.
bool keepWhatPixelColumnsShow(std::vector<VisualizationScenePoint>& points, double longestPaintedWhole)
{
    const auto length = [](const VisualizationScenePoint& from, const VisualizationScenePoint& to) {
        return std::hypot(to.x - from.x, to.y - from.y);
    };
    std::vector<VisualizationScenePoint> kept;
    for (std::size_t begin = 0; begin < points.size();) {
        const double column = std::floor(points[begin].x);
        std::size_t end = begin + 1;
        std::size_t highest = begin;
        std::size_t lowest = begin;
        bool paintedWhole = true;
        for (; end < points.size() && std::floor(points[end].x) == column; ++end) {
            if (points[end].y < points[highest].y)
                highest = end;
            if (points[end].y > points[lowest].y)
                lowest = end;
            paintedWhole = paintedWhole && length(points[end - 1], points[end]) <= longestPaintedWhole;
        }
        std::array<std::size_t, 4> shown{begin, highest, lowest, end - 1};
        std::ranges::sort(shown);
        const auto last = std::unique(shown.begin(), shown.end());
        std::vector<VisualizationScenePoint> reduced{points[begin]};
        for (auto next = shown.begin() + 1; paintedWhole && next < last; ++next) {
            const VisualizationScenePoint& from = points[*(next - 1)];
            const VisualizationScenePoint& to = points[*next];
            const double pieces = std::max(1.0, std::ceil(length(from, to) / longestPaintedWhole));
            paintedWhole = static_cast<double>(reduced.size()) + pieces <= static_cast<double>(end - begin);
            for (double piece = 1; paintedWhole && piece < pieces; ++piece)
                reduced.push_back(
                    {from.x + (to.x - from.x) * piece / pieces, from.y + (to.y - from.y) * piece / pieces});
            reduced.push_back(to);
        }
        if (paintedWhole)
            kept.insert(kept.end(), reduced.begin(), reduced.end());
        else
            kept.insert(kept.end(), points.begin() + static_cast<std::ptrdiff_t>(begin),
                        points.begin() + static_cast<std::ptrdiff_t>(end));
        begin = end;
    }
    if (kept.size() == points.size())
        return false;
    points = std::move(kept);
    return true;
}

// A line of many points as its distinct segments, where it has fewer points worth painting or its
// segments mostly repeat, or the line itself. A long line is stroked segment by segment anyway, and
// its segments share one colour, so their order does not change the picture. An opaque line's points
// are reduced to what pixel columns show; a translucent line darkens where its segments cross, so
// it keeps them all.
void appendLine(std::vector<Mark>& marks, Mark::Polyline line)
{
    if (line.points.size() <= Mark::Polyline::kPointsStrokedAsOnePath) {
        marks.push_back({std::move(line)});
        return;
    }
    // A dashed segment is painted whole up to its first dash.
    const std::vector<double>& dash = line.style->dash;
    const double longestPaintedWhole = dash.empty() ? std::numeric_limits<double>::infinity() : dash.front();
    const bool reduced = line.style->opacity == 1 && longestPaintedWhole > 0
        && keepWhatPixelColumnsShow(line.points, longestPaintedWhole);
    const std::size_t segmentCount = line.points.size() - 1;
    const std::vector<std::size_t> repeats =
        repeatsAtLast(segmentCount, [&](std::size_t index) { return segmentKey(line, index); });
    if (!reduced
        && 2 * static_cast<std::size_t>(std::ranges::count_if(repeats, [](std::size_t count) { return count > 0; }))
            > segmentCount) {
        marks.push_back({std::move(line)});
        return;
    }
    for (std::size_t index = 0; index < segmentCount; ++index) {
        if (repeats[index] == 0)
            continue;
        const PaintedMarkKey key = segmentKey(line, index);
        appendRepeated(marks,
                       {Mark::Line{key.geometry[0], key.geometry[1], key.geometry[2], key.geometry[3], line.style}},
                       repeats[index]);
    }
}

// The marks met, each once with how often it was met: a mark that the scene repeats exactly is
// painted at its last place as often as it repeats, up to the most its kind needs, as a later mark paints
// over an earlier one, so that the last place keeps what lies on top. Kept as they come, so that a
// scene of a hundred thousand marks of a few kinds never holds them all.
class DistinctMarks {
public:
    void add(Mark mark)
    {
        const std::size_t seen = seen_++;
        if (std::holds_alternative<Mark::Polyline>(mark.shape)) { // a line of its own, split apart later
            kept_.push_back({std::move(mark), 0, 1, seen});
            return;
        }
        const PaintedMarkKey key = paintedKey(mark);
        const std::size_t hash = PaintedMarkKeyHash{}(key);
        if (2 * (kept_.size() + 1) > slots_.size())
            grow();
        for (std::size_t slot = hash & (slots_.size() - 1);; slot = (slot + 1) & (slots_.size() - 1)) {
            if (slots_[slot] == 0) {
                slots_[slot] = kept_.size() + 1;
                kept_.push_back({std::move(mark), hash, 1, seen});
                return;
            }
            Kept& kept = kept_[slots_[slot] - 1];
            if (kept.hash == hash && paintedKey(kept.mark) == key) {
                ++kept.count;
                kept.lastSeen = seen;
                kept.mark = std::move(mark); // its label, the one of its last place
                return;
            }
        }
    }

    // In the order of their last places.
    std::vector<Mark> take() &&
    {
        std::ranges::sort(kept_, {}, &Kept::lastSeen);
        std::vector<Mark> marks;
        for (Kept& kept : kept_) {
            if (auto* line = std::get_if<Mark::Polyline>(&kept.mark.shape))
                appendLine(marks, std::move(*line));
            else
                appendRepeated(marks, std::move(kept.mark), kept.count);
        }
        return marks;
    }

private:
    struct Kept {
        Mark mark;
        std::size_t hash = 0;
        std::size_t count = 0;
        std::size_t lastSeen = 0;
    };

    // Twice the slots, every kept mark placed again by its hash.
    void grow()
    {
        slots_.assign(std::max<std::size_t>(64, 2 * slots_.size()), 0);
        for (std::size_t index = 0; index < kept_.size(); ++index) {
            if (std::holds_alternative<Mark::Polyline>(kept_[index].mark.shape))
                continue;
            std::size_t slot = kept_[index].hash & (slots_.size() - 1);
            while (slots_[slot] != 0)
                slot = (slot + 1) & (slots_.size() - 1);
            slots_[slot] = index + 1;
        }
    }

    std::vector<Kept> kept_;
    std::vector<std::size_t> slots_; // a kept mark's index and 1, or 0 for none; a power of two of them
    std::size_t seen_ = 0;
};

// A box around what a mark may paint, its softened edges included.
struct PaintedBox {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;

    bool touches(const PaintedBox& other) const
    {
        return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
    }
    PaintedBox joined(const PaintedBox& other) const
    {
        return {std::min(left, other.left), std::min(top, other.top), std::max(right, other.right),
                std::max(bottom, other.bottom)};
    }
};

// An outlined bar narrower than a pixel, whose outline, at least a pixel wide, paints the most of
// the bar's pixel column along its length and hides its fill.
bool isThinOutlinedBar(const Mark::Rect& rect)
{
    const VisualizationSceneStyle& style = *rect.style;
    return style.stroke && style.dash.empty() && style.opacity == 1 && style.strokeWidth >= 1 && rect.width >= 0
        && rect.width < 1 && rect.height >= 0;
}

// Thin outlined bars of one pixel column that overlap where as many as this lie over each other
// paint it in their outline's colour from side to side: each outline covers at least half the
// column, and softened edges laid over each other that often leave nothing of what lay below.
constexpr std::size_t kBarsThatFillAColumn = 4;

// Texts of one style laid over each other in one pixel column more often than this, each a fraction
// of a pixel from the last, blur into one band where the eye tells no glyph apart: the last ones
// painted are what is seen.
constexpr std::size_t kTextsOverEachOther = 4;

// The spans down a pixel column that kBarsThatFillAColumn of the bars' outlines cover, as
// rectangles as wide as the column, filled in the outline's colour; and the bars that reach beyond
// them, as they are. The bars share one style.
void appendBarsOfColumn(std::vector<Mark>& marks, double column, std::vector<Mark::Rect> bars)
{
    const VisualizationSceneStyle& style = *bars.front().style;
    const double half = style.strokeWidth / 2;
    std::vector<std::pair<double, int>> ends; // where an outline starts (+1) or stops (-1) down the column
    for (const Mark::Rect& bar : bars) {
        ends.emplace_back(bar.y - half, 1);
        ends.emplace_back(bar.y + bar.height + half, -1);
    }
    std::ranges::sort(ends);
    const SharedSceneStyle solid(
        VisualizationSceneStyle{.fill = style.stroke, .stroke = std::nullopt, .opacity = 1, .cue = style.cue});
    std::vector<std::pair<double, double>> spans;
    int depth = 0;
    for (const auto& [y, change] : ends) {
        const bool wasCovered = depth >= static_cast<int>(kBarsThatFillAColumn);
        depth += change;
        const bool covered = depth >= static_cast<int>(kBarsThatFillAColumn);
        if (!wasCovered && covered)
            spans.emplace_back(y, y);
        else if (wasCovered && !covered)
            spans.back().second = y;
    }
    const auto inside = [&](const Mark::Rect& bar) {
        return std::ranges::any_of(spans, [&](const auto& span) {
            return span.first <= bar.y - half && bar.y + bar.height + half <= span.second;
        });
    };
    // Spans that hide fewer bars than their own number would add marks.
    if (static_cast<std::size_t>(std::ranges::count_if(bars, inside)) < spans.size())
        spans.clear();
    for (const auto& [top, bottom] : spans)
        marks.push_back({Mark::Rect{column, top, 1, bottom - top, solid, bars.back().label}});
    for (Mark::Rect& bar : bars) {
        if (!inside(bar))
            marks.push_back({std::move(bar)});
    }
}

PaintedBox boxOf(const Mark::Rect& rect)
{
    const double margin = rect.style->strokeWidth / 2 + 1;
    return {rect.x - margin, rect.y - margin, rect.x + rect.width + margin, rect.y + rect.height + margin};
}

// Wider than any text's glyphs: no glyph is wider than two of its size, nor made of fewer bytes.
PaintedBox boxOf(const Mark::Text& text)
{
    const double size = ChartTypography::textSize(text.value);
    return {text.x - size, text.y - 2 * size, text.x + 2 * size * static_cast<double>(text.value.size() + 1),
            text.y + size};
}

// The marks of a chart of no more than this many are painted as they are: nothing worth the search.
constexpr std::size_t kMarksOfAPlainChart = 1000;

} // namespace

// The thin bars and texts of one pixel column met since the last mark of another column: the bars,
// all of one style, painted as appendBarsOfColumn says; each text, all of one style, at one place
// as often as it came there, and only the last kTextsOverEachOther of them.
class VisualizationPreviewMarks::PixelColumn {
public:
    // Takes the mark when it can join the column as it is, and says so; a mark taken is moved from.
    bool take(Mark& mark)
    {
        if (auto* rect = std::get_if<Mark::Rect>(&mark.shape))
            return isThinOutlinedBar(*rect) && takeBar(*rect);
        if (auto* text = std::get_if<Mark::Text>(&mark.shape))
            return takeText(*text);
        return false;
    }

    // The merged marks, the bars first: they touch none of the texts.
    void moveInto(std::vector<Mark>& marks)
    {
        if (!bars_.empty())
            appendBarsOfColumn(marks, *column_, std::move(bars_));
        if (texts_.size() > kTextsOverEachOther) {
            std::ranges::sort(texts_, {}, &Text::lastTaken);
            texts_.erase(texts_.begin(), texts_.end() - static_cast<std::ptrdiff_t>(kTextsOverEachOther));
        }
        for (Text& text : texts_)
            appendRepeated(marks, {std::move(text.mark)}, text.count);
        *this = PixelColumn();
    }

private:
    struct Text {
        Mark::Text mark;
        std::size_t count = 0; // the most repeats at one place
        std::size_t repeatsHere = 0; // at its last place
        std::size_t lastTaken = 0; // how many texts the column had taken before its last
        // Of its value: a column may take dozens of texts that differ in their last digit alone.
        std::size_t hash = 0;
    };

    bool joinsColumn(double x)
    {
        const double column = std::floor(x);
        if (column_ && *column_ != column)
            return false;
        column_ = column;
        return true;
    }

    bool takeBar(Mark::Rect& rect)
    {
        const PaintedBox box = boxOf(rect);
        if ((textsBox_ && textsBox_->touches(box)) || (!bars_.empty() && &*bars_.front().style != &*rect.style)
            || !joinsColumn(rect.x))
            return false;
        bars_.push_back(std::move(rect));
        barsBox_ = barsBox_ ? barsBox_->joined(box) : box;
        return true;
    }

    bool takeText(Mark::Text& text)
    {
        const PaintedBox box = boxOf(text);
        if ((barsBox_ && barsBox_->touches(box)) || (!texts_.empty() && &*texts_.front().mark.style != &*text.style)
            || !joinsColumn(text.x))
            return false;
        const std::size_t hash = std::hash<std::string>{}(text.value);
        const auto same = std::ranges::find_if(texts_, [&](const Text& taken) {
            return taken.hash == hash && taken.mark.y == text.y && taken.mark.value == text.value;
        });
        if (same == texts_.end()) {
            texts_.push_back({std::move(text), 1, 1, textsTaken_, hash});
        } else {
            // Repeats at one place darken its softened edges; texts a fraction of a pixel apart
            // already paint them over each other. Painted at its last place, as with repeats.
            same->lastTaken = textsTaken_;
            same->repeatsHere = same->mark.x == text.x ? same->repeatsHere + 1 : 1;
            same->mark.x = text.x;
            same->count = std::max(same->count, same->repeatsHere);
        }
        textsBox_ = textsBox_ ? textsBox_->joined(box) : box;
        ++textsTaken_;
        return true;
    }

    std::optional<double> column_;
    std::vector<Mark::Rect> bars_;
    std::optional<PaintedBox> barsBox_;
    std::vector<Text> texts_;
    std::size_t textsTaken_ = 0;
    std::optional<PaintedBox> textsBox_;
};

// What is kept of the marks once they are many: the marks of the pixel column being met, and the
// distinct marks of the columns before.
struct VisualizationPreviewMarks::Dense {
    PixelColumn column;
    std::vector<Mark> merged; // of the column, on their way
    DistinctMarks distinct;

    void add(Mark mark)
    {
        if (column.take(mark))
            return;
        endColumn();
        if (!column.take(mark))
            distinct.add(std::move(mark));
    }

    void endColumn()
    {
        column.moveInto(merged);
        for (Mark& each : merged)
            distinct.add(std::move(each));
        merged.clear();
    }
};

VisualizationPreviewMarks::VisualizationPreviewMarks() = default;

VisualizationPreviewMarks::~VisualizationPreviewMarks() = default;

void VisualizationPreviewMarks::expect(std::size_t count)
{
    if (!dense_)
        marks_.reserve(std::min(marks_.size() + count, kMarksOfAPlainChart + 1));
}

void VisualizationPreviewMarks::add(VisualizationSceneMark mark)
{
    if (dense_) {
        dense_->add(std::move(mark));
        return;
    }
    marks_.push_back(std::move(mark));
    if (marks_.size() <= kMarksOfAPlainChart)
        return;
    dense_ = std::make_unique<Dense>();
    for (Mark& each : marks_)
        dense_->add(std::move(each));
    marks_ = {};
}

std::vector<VisualizationSceneMark> VisualizationPreviewMarks::take() &&
{
    if (!dense_)
        return std::move(marks_);
    dense_->endColumn();
    return std::move(dense_->distinct).take();
}

VisualizationScene previewScene(const VisualizationRendererPayload& payload,
                                const VisualizationRenderAppearance& appearance)
{
    VisualizationPreviewMarks marks;
    VisualizationScene laidOut = scene(payload, appearance, marks);
    laidOut.marks = std::move(marks).take();
    return laidOut;
}

} // namespace quillbrae::VisualizationRenderer
