#pragma once

#include <exception>
#include <string>

namespace quillbrae {

// Why a chart specification could not be applied to a dataset. Carries no user text.
class VisualizationPipelineError final : public std::exception {
public:
    enum class Kind {
        nonNumericAggregationMeasure,
        fieldMissing,
        postTransformFieldMissing,
        invalidDatasetHash,
        unsupportedAggregation, // part of the stored vocabulary; nothing raises it
        incomparableValues,
        missingAggregationMeasure,
        emptyAggregation,
        // A group's sum left the range of doubles; its measure cannot be drawn.
        aggregationOverflow,
    };

    static VisualizationPipelineError nonNumericAggregationMeasure(std::string field);
    static VisualizationPipelineError fieldMissing(std::string field);
    static VisualizationPipelineError postTransformFieldMissing(std::string field);
    static VisualizationPipelineError invalidDatasetHash();
    static VisualizationPipelineError incomparableValues();
    static VisualizationPipelineError missingAggregationMeasure();
    static VisualizationPipelineError emptyAggregation();
    static VisualizationPipelineError aggregationOverflow(std::string field);

    Kind kind() const { return kind_; }
    // The field (nonNumericAggregationMeasure, fieldMissing, postTransformFieldMissing,
    // aggregationOverflow).
    const std::string& field() const { return field_; }

    const char* what() const noexcept override;
    friend bool operator==(const VisualizationPipelineError& lhs, const VisualizationPipelineError& rhs)
    {
        return lhs.kind_ == rhs.kind_ && lhs.field_ == rhs.field_;
    }

private:
    explicit VisualizationPipelineError(Kind kind) : kind_(kind) { }
    VisualizationPipelineError(Kind kind, std::string field) : kind_(kind), field_(std::move(field)) { }

    Kind kind_;
    std::string field_;
};

} // namespace quillbrae
