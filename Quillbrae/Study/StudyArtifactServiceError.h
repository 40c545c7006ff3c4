#pragma once

#include "Platform/RawValues.h"

#include <array>
#include <exception>
#include <string_view>

namespace quillbrae {

// Why the file of a document could not be located for study-text extraction. Raised before the
// file is read, so nothing is hashed, extracted or stored. Carries no text: the workflow shows the
// platform's generic description.
class StudyArtifactServiceError final : public std::exception {
public:
    enum class Kind {
        missingBatch, // the document belongs to no batch
        invalidSourceRoot, // the document's source-root index names none of the batch's folder bookmarks
        // the document's path, standardized, does not lie below its source folder, or a symbolic
        // link lies on the way to the file
        sourceOutsideRoot,
    };

    explicit StudyArtifactServiceError(Kind kind) noexcept : kind_(kind) { }

    Kind kind() const noexcept { return kind_; }
    const char* what() const noexcept override;

    friend bool operator==(const StudyArtifactServiceError&, const StudyArtifactServiceError&) = default;

private:
    Kind kind_;
};

template <>
struct RawValues<StudyArtifactServiceError::Kind> {
    static constexpr std::array<std::string_view, 3> names{"missingBatch", "invalidSourceRoot", "sourceOutsideRoot"};
};

} // namespace quillbrae
