/*
 * Factories build each error case. The four cases that name a column carry the field name, and the
 * others leave it empty. what returns a fixed text made of the class and case names, never the
 * field, so messages hold no user text. unsupportedAggregation has a message but no factory.
 */
#include "Visualization/VisualizationPipelineError.h"

namespace quillbrae {

VisualizationPipelineError VisualizationPipelineError::nonNumericAggregationMeasure(std::string field)
{
    return {Kind::nonNumericAggregationMeasure, std::move(field)};
}

VisualizationPipelineError VisualizationPipelineError::fieldMissing(std::string field)
{
    return {Kind::fieldMissing, std::move(field)};
}

VisualizationPipelineError VisualizationPipelineError::postTransformFieldMissing(std::string field)
{
    return {Kind::postTransformFieldMissing, std::move(field)};
}

VisualizationPipelineError VisualizationPipelineError::invalidDatasetHash()
{
    // The one-argument constructor is explicit, so a braced return would not compile; the type is
    // named instead.
    return VisualizationPipelineError{Kind::invalidDatasetHash};
}

VisualizationPipelineError VisualizationPipelineError::incomparableValues()
{
    return VisualizationPipelineError{Kind::incomparableValues};
}

VisualizationPipelineError VisualizationPipelineError::missingAggregationMeasure()
{
    return VisualizationPipelineError{Kind::missingAggregationMeasure};
}

VisualizationPipelineError VisualizationPipelineError::emptyAggregation()
{
    return VisualizationPipelineError{Kind::emptyAggregation};
}

VisualizationPipelineError VisualizationPipelineError::aggregationOverflow(std::string field)
{
    return {Kind::aggregationOverflow, std::move(field)};
}

const char* VisualizationPipelineError::what() const noexcept
{
    // Every message is a string literal, so the pointer stays valid after this error object is
    // destroyed.
    switch (kind_) {
    case Kind::nonNumericAggregationMeasure:
        return "VisualizationPipelineError.nonNumericAggregationMeasure";
    case Kind::fieldMissing:
        return "VisualizationPipelineError.fieldMissing";
    case Kind::postTransformFieldMissing:
        return "VisualizationPipelineError.postTransformFieldMissing";
    case Kind::invalidDatasetHash:
        return "VisualizationPipelineError.invalidDatasetHash";
    case Kind::unsupportedAggregation:
        return "VisualizationPipelineError.unsupportedAggregation";
    case Kind::incomparableValues:
        return "VisualizationPipelineError.incomparableValues";
    case Kind::missingAggregationMeasure:
        return "VisualizationPipelineError.missingAggregationMeasure";
    case Kind::emptyAggregation:
        return "VisualizationPipelineError.emptyAggregation";
    case Kind::aggregationOverflow:
        return "VisualizationPipelineError.aggregationOverflow";
    }
    // Reached only for a Kind value outside the enumerators.
    return "VisualizationPipelineError";
}

} // namespace quillbrae
