/*
 * An error with a single kind, unavailable, so kind() and what() are fixed and any two such errors
 * compare equal.
 */
#pragma once

#include <exception>

namespace quillbrae {

class ArrowImportError final : public std::exception {
public:
    enum class Kind { unavailable };

    static ArrowImportError unavailable() { return ArrowImportError{}; }
    Kind kind() const { return Kind::unavailable; }
    const char* what() const noexcept override { return "ArrowImportError.unavailable"; }
    friend bool operator==(const ArrowImportError&, const ArrowImportError&) { return true; }
};

} // namespace quillbrae
