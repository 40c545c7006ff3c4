/*
 * Builds each renderer error through a named factory that sets only the fields its kind carries,
 * and gives every kind a fixed description through what(). The description holds no field's value,
 * so no user text reaches it.
 */
#include "Charts/VisualizationRendererError.h"

namespace quillbrae {

VisualizationRendererError VisualizationRendererError::missingChannel(VisualizationChannel channel)
{
    // Fields that this kind does not carry keep their defaults. operator== compares all four
    // fields, so two errors for the same channel compare equal.
    VisualizationRendererError error{Kind::missingChannel};
    error.channel_ = channel;
    return error;
}

VisualizationRendererError VisualizationRendererError::invalidNumber(std::string field, std::size_t blankCells)
{
    VisualizationRendererError error{Kind::invalidNumber};
    error.field_ = std::move(field);
    error.blankCells_ = blankCells;
    return error;
}

VisualizationRendererError VisualizationRendererError::malformedPayload()
{
    return VisualizationRendererError{Kind::malformedPayload};
}

const char* VisualizationRendererError::what() const noexcept
{
    switch (kind_) {
    case Kind::missingChannel:
        return "VisualizationRendererError.missingChannel";
    case Kind::invalidNumber:
        return "VisualizationRendererError.invalidNumber";
    case Kind::malformedPayload:
        return "VisualizationRendererError.malformedPayload";
    }
    // Reached only when kind_ holds a value outside the three enumerators, since the switch
    // returns for each of them.
    return "VisualizationRendererError";
}

} // namespace quillbrae
