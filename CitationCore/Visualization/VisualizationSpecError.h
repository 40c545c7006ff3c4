/*
 * Declares the exception that specification validation throws: a Kind plus up to two payload
 * values. The constructor is private, so instances come only from the static factories. Callers
 * branch on kind() and then read the matching accessor; accessors that do not apply to the kind
 * return defaults. Equality compares the kind and every payload.
 */
#pragma once

#include "Visualization/VisualizationChannel.h"
#include "Visualization/VisualizationTemplate.h"

#include <cstdint>
#include <exception>
#include <string>

namespace quillbrae {

// Why a chart specification may not be stored, projected or drawn. Carries no user text: the app
// words each kind itself.
class VisualizationSpecError final : public std::exception {
public:
    // Adding a kind needs a factory and a case in what(). Without the case, what() falls back to
    // the bare type name.
    enum class Kind {
        unsupportedVersion,
        unknownField,
        invalidFilter,
        missingChannel,
        duplicateChannel,
        unsupportedChannel,
        nonNumericField,
        invalidContentHash,
        invalidLimit,
        nonFiniteParameter,
        tooManyFilters,
        invalidPalette,
    };

    static VisualizationSpecError unsupportedVersion(std::int64_t version);
    static VisualizationSpecError unknownField(std::string field);
    static VisualizationSpecError invalidFilter(std::string field);
    static VisualizationSpecError missingChannel(VisualizationChannel channel);
    static VisualizationSpecError duplicateChannel(VisualizationChannel channel);
    static VisualizationSpecError unsupportedChannel(VisualizationChannel channel, VisualizationTemplate template_);
    static VisualizationSpecError nonNumericField(std::string field, VisualizationChannel channel);
    static VisualizationSpecError invalidContentHash();
    static VisualizationSpecError invalidLimit();
    static VisualizationSpecError nonFiniteParameter();
    static VisualizationSpecError tooManyFilters();
    static VisualizationSpecError invalidPalette();

    Kind kind() const { return kind_; }
    // The specification's version (unsupportedVersion).
    std::int64_t version() const { return version_; }
    // The field (unknownField, invalidFilter, nonNumericField).
    const std::string& field() const { return field_; }
    // The channel (missingChannel, duplicateChannel, unsupportedChannel, nonNumericField).
    VisualizationChannel channel() const { return channel_; }
    // The template (unsupportedChannel).
    VisualizationTemplate template_() const { return templateValue_; }

    const char* what() const noexcept override;
    friend bool operator==(const VisualizationSpecError& lhs, const VisualizationSpecError& rhs)
    {
        return lhs.kind_ == rhs.kind_ && lhs.version_ == rhs.version_ && lhs.field_ == rhs.field_
            && lhs.channel_ == rhs.channel_ && lhs.templateValue_ == rhs.templateValue_;
    }

private:
    // Private so that every error comes from a factory that sets the payload matching its kind.
    explicit VisualizationSpecError(Kind kind) : kind_(kind) { }

    Kind kind_;
    // Fixed defaults for unused payloads keep equality exact: two errors of a kind that carries no
    // payload always compare equal.
    std::int64_t version_ = 0;
    std::string field_;
    // For kinds without a channel or template, x and bar are mere fillers. They are
    // indistinguishable from a real x or bar, so check kind() first.
    VisualizationChannel channel_ = VisualizationChannel::x;
    VisualizationTemplate templateValue_ = VisualizationTemplate::bar;
};

} // namespace quillbrae
