// The SVG safety check, two ways; the first byte picks one. Even: the rest is a document the
// check judges. Odd: the rest is a text that the SVG writer puts into a title, a summary, a label
// and a text mark; with every ":" and "=" taken out (each forbidden fragment that escaping leaves
// intact holds one of them), the writer's document must pass the check, so a refusal escapes and
// the fuzzer reports it.
#include "Charts/VisualizationExportError.h"
#include "Charts/VisualizationSVGSafetyCheck.h"
#include "Charts/VisualizationSVGWriter.h"
#include "FuzzInput.h"

#include <algorithm>

namespace {

using namespace quillbrae;

VisualizationScene sceneWithText(const std::string& text)
{
    const VisualizationSceneStyle series{"#3976a8", "#111111", 1, {6, 3}, 0.5, "series-1"};
    return {
        .width = 960,
        .height = 560,
        .title = text,
        .accessibilitySummary = text,
        .provenance = text,
        .marks = {{VisualizationSceneMark::Rect{70, 60, 350, 430, series, text}},
                  {VisualizationSceneMark::Circle{480, 275, 9, series, text}},
                  {VisualizationSceneMark::Text{70, 515, text, VisualizationSceneStyle::text()}}},
    };
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto selected = fuzz::selectReader(fuzz::inputText(data, size));
    if (!selected)
        return 0;
    if (selected->selector % 2 == 0) {
        try {
            VisualizationExportService::validatedSVG(std::string(selected->rest));
        } catch (const VisualizationExportError&) {
        }
        return 0;
    }
    std::string text(selected->rest);
    std::erase_if(text, [](char c) { return c == ':' || c == '='; });
    VisualizationExportService::validatedSVG(VisualizationRenderer::svg(sceneWithText(text)));
    return 0;
}
