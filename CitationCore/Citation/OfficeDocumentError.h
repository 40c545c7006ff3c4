#pragma once

#include <exception>

namespace quillbrae {

// An office document could not be read.
class OfficeDocumentError final : public std::exception {
public:
    enum class Kind {
        // Not a format read here (such as Word 97 or a spreadsheet).
        unsupportedFormat,
        // The archive or its markup is broken, or the markup declares a document type (which
        // office formats never do, and which is how entity bombs arrive).
        damaged,
        // The file, or one part of its archive once inflated, is larger than is read.
        tooLarge,
    };

    explicit OfficeDocumentError(Kind kind) noexcept : kind_(kind) { }

    Kind kind() const noexcept { return kind_; }
    const char* what() const noexcept override;

private:
    Kind kind_;
};

} // namespace quillbrae
