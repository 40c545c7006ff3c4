#pragma once

#include <cstdint>
#include <exception>
#include <optional>

namespace quillbrae {

// The error the catalog, provider and gateway clients share. It carries no text; the app words it.
class AcademicClientError final : public std::exception {
public:
    enum class Kind {
        httpStatus, // the server answered with a status outside 200-299
        notFound, // the requested thing does not exist
        parseFailed // a reply could not be read
    };

    static AcademicClientError httpStatus(std::int64_t code) noexcept { return {Kind::httpStatus, code}; }
    static AcademicClientError notFound() noexcept { return {Kind::notFound, 0}; }
    static AcademicClientError parseFailed() noexcept { return {Kind::parseFailed, 0}; }

    Kind kind() const noexcept { return kind_; }
    // The status of an httpStatus error; absent for the other kinds.
    std::optional<std::int64_t> statusCode() const noexcept;
    const char* what() const noexcept override;

    // Same kind and, for httpStatus, the same code.
    friend bool operator==(const AcademicClientError& lhs, const AcademicClientError& rhs) noexcept;

private:
    AcademicClientError(Kind kind, std::int64_t code) noexcept : kind_(kind), code_(code) { }

    Kind kind_;
    std::int64_t code_;
};

} // namespace quillbrae
