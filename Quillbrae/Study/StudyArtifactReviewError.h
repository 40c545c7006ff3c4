#pragma once

#include "Platform/RawValues.h"

#include <array>
#include <exception>
#include <string_view>

namespace quillbrae {

// Why a table or figure candidate could not be reviewed or edited. Carries no text: the workbench
// shows the platform's generic description.
class StudyArtifactReviewError final : public std::exception {
public:
    enum class Kind {
        invalidPayload, // no table, no payload, or a payload (or snapshot) that is no valid table
        invalidColumn, // a header edit names a column outside the table
        // a cell edit names a cell outside the table, or its text does not read as the column's type
        invalidCell,
        invalidReview, // a table with validation issues is accepted
        notPending, // the candidate was accepted or rejected already
        missingProject, // a table without a project is accepted
    };

    explicit StudyArtifactReviewError(Kind kind) noexcept : kind_(kind) { }

    Kind kind() const noexcept { return kind_; }
    const char* what() const noexcept override;

    friend bool operator==(const StudyArtifactReviewError&, const StudyArtifactReviewError&) = default;

private:
    Kind kind_;
};

template <>
struct RawValues<StudyArtifactReviewError::Kind> {
    static constexpr std::array<std::string_view, 6> names{"invalidPayload", "invalidColumn", "invalidCell",
                                                           "invalidReview",  "notPending",    "missingProject"};
};

} // namespace quillbrae
