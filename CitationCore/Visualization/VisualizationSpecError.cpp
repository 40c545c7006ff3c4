/*
 * Builds VisualizationSpecError values through one named constructor per kind. Each constructor
 * sets only the payload fields its kind reports and leaves the rest at their defaults. Every kind
 * also maps to a fixed identifier returned by what(). Equality compares every field, so two errors
 * of one kind match only when their payloads agree. The untouched defaults keep unused fields
 * equal across instances.
 */
#include "Visualization/VisualizationSpecError.h"

namespace quillbrae {

VisualizationSpecError VisualizationSpecError::unsupportedVersion(std::int64_t version)
{
    // version_ is the only payload set here, so equality between two unsupportedVersion errors
    // turns on the version alone.
    VisualizationSpecError error{Kind::unsupportedVersion};
    error.version_ = version;
    return error;
}

VisualizationSpecError VisualizationSpecError::unknownField(std::string field)
{
    VisualizationSpecError error{Kind::unknownField};
    // The parameter is taken by value and moved in, so an rvalue argument's buffer is reused
    // without a second copy.
    error.field_ = std::move(field);
    return error;
}

VisualizationSpecError VisualizationSpecError::invalidFilter(std::string field)
{
    VisualizationSpecError error{Kind::invalidFilter};
    error.field_ = std::move(field);
    return error;
}

VisualizationSpecError VisualizationSpecError::missingChannel(VisualizationChannel channel)
{
    VisualizationSpecError error{Kind::missingChannel};
    error.channel_ = channel;
    return error;
}

VisualizationSpecError VisualizationSpecError::duplicateChannel(VisualizationChannel channel)
{
    VisualizationSpecError error{Kind::duplicateChannel};
    error.channel_ = channel;
    return error;
}

VisualizationSpecError VisualizationSpecError::unsupportedChannel(VisualizationChannel channel,
                                                                  VisualizationTemplate template_)
{
    VisualizationSpecError error{Kind::unsupportedChannel};
    error.channel_ = channel;
    error.templateValue_ = template_;
    return error;
}

VisualizationSpecError VisualizationSpecError::nonNumericField(std::string field, VisualizationChannel channel)
{
    // Together with unsupportedChannel, this is one of the two kinds carrying two payloads: the
    // field and the channel it was mapped to.
    VisualizationSpecError error{Kind::nonNumericField};
    error.field_ = std::move(field);
    error.channel_ = channel;
    return error;
}

// Errors of a kind without payload compare equal whenever their kinds match, which the tests rely
// on when comparing against tooManyFilters().
VisualizationSpecError VisualizationSpecError::invalidContentHash()
{
    return VisualizationSpecError{Kind::invalidContentHash};
}

VisualizationSpecError VisualizationSpecError::invalidLimit()
{
    return VisualizationSpecError{Kind::invalidLimit};
}

VisualizationSpecError VisualizationSpecError::nonFiniteParameter()
{
    return VisualizationSpecError{Kind::nonFiniteParameter};
}

VisualizationSpecError VisualizationSpecError::tooManyFilters()
{
    return VisualizationSpecError{Kind::tooManyFilters};
}

VisualizationSpecError VisualizationSpecError::invalidPalette()
{
    return VisualizationSpecError{Kind::invalidPalette};
}

// Each string is a literal with static storage, so the pointer outlives the error object. The
// return after the switch is reached only by a Kind value outside the listed enumerators.
const char* VisualizationSpecError::what() const noexcept
{
    switch (kind_) {
    case Kind::unsupportedVersion:
        return "VisualizationSpecError.unsupportedVersion";
    case Kind::unknownField:
        return "VisualizationSpecError.unknownField";
    case Kind::invalidFilter:
        return "VisualizationSpecError.invalidFilter";
    case Kind::missingChannel:
        return "VisualizationSpecError.missingChannel";
    case Kind::duplicateChannel:
        return "VisualizationSpecError.duplicateChannel";
    case Kind::unsupportedChannel:
        return "VisualizationSpecError.unsupportedChannel";
    case Kind::nonNumericField:
        return "VisualizationSpecError.nonNumericField";
    case Kind::invalidContentHash:
        return "VisualizationSpecError.invalidContentHash";
    case Kind::invalidLimit:
        return "VisualizationSpecError.invalidLimit";
    case Kind::nonFiniteParameter:
        return "VisualizationSpecError.nonFiniteParameter";
    case Kind::tooManyFilters:
        return "VisualizationSpecError.tooManyFilters";
    case Kind::invalidPalette:
        return "VisualizationSpecError.invalidPalette";
    }
    return "VisualizationSpecError";
}

} // namespace quillbrae
