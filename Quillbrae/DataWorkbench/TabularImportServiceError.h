#pragma once

#include "Platform/RawValues.h"

#include <array>
#include <exception>
#include <string_view>

namespace quillbrae {

// The app's own import failures: a file whose extension the import does not take, a file that
// holds no column at all (an empty file: there is no table to review), and a preview whose
// prepared encodings no longer match its dataset when it is accepted.
class TabularImportServiceError final : public std::exception {
public:
    enum class Kind { unsupportedFormat, integrityMismatch, noColumns };

    explicit TabularImportServiceError(Kind kind) noexcept : kind_(kind) { }

    Kind kind() const noexcept { return kind_; }
    const char* what() const noexcept override;

    friend bool operator==(const TabularImportServiceError&, const TabularImportServiceError&) = default;

private:
    Kind kind_;
};

template <>
struct RawValues<TabularImportServiceError::Kind> {
    static constexpr std::array<std::string_view, 3> names{"unsupportedFormat", "integrityMismatch", "noColumns"};
};

} // namespace quillbrae
