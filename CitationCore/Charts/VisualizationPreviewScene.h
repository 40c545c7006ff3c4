#pragma once

#include "Charts/VisualizationSceneBuilder.h"

#include <memory>
#include <vector>

namespace quillbrae::VisualizationRenderer {

// How often at most one place is painted with one mark that a scene repeats there: by then its
// softened edges have reached the mark's own colour as closely as the eye can tell. Lines and texts
// are mostly edge, so theirs take longer to darken than a filled shape's.
inline constexpr std::size_t kRepeatsOfAShapeSeenApart = 6;
inline constexpr std::size_t kRepeatsOfALineOrTextSeenApart = 16;

// A scene's marks as a user sees them drawn one canvas unit to a pixel, with far fewer of them
// where they are far more numerous than pixels. Two reductions, both of marks that the scene paints
// over each other anyway:
// - thin outlined bars of one style in one pixel column are painted as solid spans where enough of
//   them lie over each other to hide what lay below, and as they are beyond; texts of one style in
//   one pixel column are painted no more often at one place than a repeated mark below, and only the last
//   few of those lying over each other;
// - a mark that the scene repeats exactly (its label aside, which is never painted) is painted at
//   its last place only, as often as it is repeated up to the number above for its kind; a line of many points
//   whose segments mostly repeat becomes its distinct segments, each a line of its own.
// A long opaque line keeps of each run of its points within one pixel column the first, the last,
// the highest and the lowest, which cover what the whole run covers (the usual min-max reduction);
// a dashed one only where its segments there are too short to show a gap.
// Marks are only ever moved past marks they do not touch or that share their one colour. The marks
// of a chart of no more than a thousand, as most charts are, come back as they were. The exports
// never use this: their files hold every mark.
class VisualizationPreviewMarks final : public VisualizationSceneMarkSink {
public:
    VisualizationPreviewMarks();
    ~VisualizationPreviewMarks() override;

    void expect(std::size_t count) override;
    void add(VisualizationSceneMark mark) override;

    // The marks to paint, once every mark was added.
    std::vector<VisualizationSceneMark> take() &&;

private:
    class PixelColumn;
    struct Dense;

    std::vector<VisualizationSceneMark> marks_; // while they are few
    std::unique_ptr<Dense> dense_; // once they are many
};

// The scene of the payload with the marks VisualizationPreviewMarks keeps of it. Throws what the
// scene builder throws.
VisualizationScene previewScene(const VisualizationRendererPayload& payload,
                                const VisualizationRenderAppearance& appearance);

} // namespace quillbrae::VisualizationRenderer
