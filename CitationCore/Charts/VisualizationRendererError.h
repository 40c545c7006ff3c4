#pragma once

#include "Visualization/VisualizationChannel.h"

#include <cstddef>
#include <exception>
#include <string>

namespace quillbrae {

// Why a chart could not be laid out. Carries no user text: the preview shows its placeholder and
// an export the error's generic description.
class VisualizationRendererError final : public std::exception {
public:
    enum class Kind { missingChannel, invalidNumber, malformedPayload };

    // The template reads a channel that the mappings do not bind.
    static VisualizationRendererError missingChannel(VisualizationChannel channel);
    // A cell of the field is not a finite number, or the field's numbers cannot be placed on the
    // canvas (their range exceeds that of doubles). `blankCells` counts the field's missing values
    // among the rows drawn, which is what the user can filter out; 0 when the range is at fault.
    static VisualizationRendererError invalidNumber(std::string field, std::size_t blankCells);
    // A mapped column is absent from the rows, or a row is shorter than the columns.
    static VisualizationRendererError malformedPayload();

    Kind kind() const { return kind_; }
    // The channel (missingChannel).
    VisualizationChannel channel() const { return channel_; }
    // The mapped column's name (invalidNumber).
    const std::string& field() const { return field_; }
    // The field's missing values among the rows drawn (invalidNumber).
    std::size_t blankCells() const { return blankCells_; }

    const char* what() const noexcept override;
    friend bool operator==(const VisualizationRendererError& lhs, const VisualizationRendererError& rhs)
    {
        return lhs.kind_ == rhs.kind_ && lhs.channel_ == rhs.channel_ && lhs.field_ == rhs.field_
            && lhs.blankCells_ == rhs.blankCells_;
    }

private:
    explicit VisualizationRendererError(Kind kind) : kind_(kind) { }

    Kind kind_;
    VisualizationChannel channel_ = VisualizationChannel::x;
    std::string field_;
    std::size_t blankCells_ = 0;
};

} // namespace quillbrae
