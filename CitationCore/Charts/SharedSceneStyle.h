#pragma once

#include "Charts/VisualizationSceneStyle.h"

#include <memory>

namespace quillbrae {

// A mark's style, shared with the other marks painted alike: a chart of a hundred thousand bars
// holds a handful of styles, not a copy in each bar. Made from a style, it reads as that style and
// compares by value. Never changed once made, so copies may be read on any thread.
class SharedSceneStyle {
public:
    // The default style: nothing filled or outlined.
    SharedSceneStyle();
    SharedSceneStyle(VisualizationSceneStyle style);

    const VisualizationSceneStyle& operator*() const { return *style_; }
    const VisualizationSceneStyle* operator->() const { return style_.get(); }
    operator const VisualizationSceneStyle&() const { return *style_; }

    // By value, as styles compare, so two styles made apart are equal when their values are.
    friend bool operator==(const SharedSceneStyle& a, const SharedSceneStyle& b) { return *a.style_ == *b.style_; }
    friend bool operator==(const SharedSceneStyle& a, const VisualizationSceneStyle& b) { return *a.style_ == b; }

private:
    std::shared_ptr<const VisualizationSceneStyle> style_;
};

} // namespace quillbrae
