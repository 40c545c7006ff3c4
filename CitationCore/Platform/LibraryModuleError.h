#pragma once

#include <exception>
#include <string>

namespace quillbrae {

// A module of libraries loaded on first use (the document libraries, the HTTP transport) could not be
// loaded: it is missing, or it or a library it needs could not be loaded, or it lacks its entry. The
// explanation names the file and why.
class LibraryModuleError final : public std::exception {
public:
    enum class Kind { unavailable };

    LibraryModuleError(Kind kind, std::string explanation) : kind_(kind), explanation_(std::move(explanation)) { }

    Kind kind() const noexcept { return kind_; }
    const std::string& explanation() const noexcept { return explanation_; }
    const char* what() const noexcept override;

private:
    Kind kind_;
    std::string explanation_;
};

} // namespace quillbrae
