#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace quillbrae {

// One problem of a table candidate's grid, for the workbench to show beside the header or cell.
struct StudyArtifactValidationIssue {
    // The data row from 0; absent for a header or for the whole payload.
    std::optional<std::int64_t> row;
    // The column from 0.
    std::int64_t column = 0;
    QString message;

    // "header" or the row, "-", the column, "-" and the message: how lists tell issues apart.
    QString id() const;

    friend bool operator==(const StudyArtifactValidationIssue&, const StudyArtifactValidationIssue&) = default;
};

} // namespace quillbrae
