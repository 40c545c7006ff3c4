#pragma once

#include <exception>

namespace quillbrae {

// Why a chart could not be exported or previewed. Carries no user text: the app shows each kind's
// fixed sentence.
class VisualizationExportError final : public std::exception {
public:
    enum class Kind {
        unsafeSVG, // an SVG document failed the safety check
        renderingFailed, // drawing or encoding an image or PDF failed
    };

    explicit VisualizationExportError(Kind kind) noexcept : kind_(kind) { }

    Kind kind() const noexcept { return kind_; }
    const char* what() const noexcept override;

private:
    Kind kind_;
};

} // namespace quillbrae
