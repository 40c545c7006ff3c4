#pragma once

#include <exception>

namespace quillbrae {

// Why the local dataset analyzer gave no contract. It carries no text.
class LocalDatasetAnalysisError final : public std::exception {
public:
    enum class Kind {
        inputTooLarge, // an input is longer than its limit
        resultTooLarge, // the serialised contract is longer than 8,000,000 bytes
        malformedInput, // the input is no dataset, or a statistic has no JSON form
    };

    explicit LocalDatasetAnalysisError(Kind kind) noexcept : kind_(kind) { }

    Kind kind() const noexcept { return kind_; }
    const char* what() const noexcept override;

    friend bool operator==(const LocalDatasetAnalysisError& lhs, const LocalDatasetAnalysisError& rhs) noexcept
    {
        return lhs.kind_ == rhs.kind_;
    }

private:
    Kind kind_;
};

} // namespace quillbrae
