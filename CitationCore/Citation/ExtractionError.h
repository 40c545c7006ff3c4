#pragma once

#include <exception>

namespace quillbrae {

// Why local extraction of one document failed. Carries no text: the app words it.
class ExtractionError final : public std::exception {
public:
    enum class Kind {
        // The bytes cannot be read or decoded, or the reader failed in any other way.
        unreadable,
        // No registered extractor reads the document's category.
        unsupported,
        // The document was read but holds nothing to report.
        empty,
        // The document is protected by a password, so nothing of it can be read; told apart from
        // a damaged file, which is unreadable.
        locked,
    };

    explicit ExtractionError(Kind kind) : kind_(kind) { }

    Kind kind() const noexcept { return kind_; }
    const char* what() const noexcept override;

private:
    Kind kind_;
};

} // namespace quillbrae
