#pragma once

#include <cstdint>
#include <exception>
#include <string>

namespace quillbrae {

// Why a table could not be made. Carries no user text: the app words each kind itself.
class TabularDatasetError final : public std::exception {
public:
    enum class Kind { duplicateColumn, rowWidth, incompatibleValue, emptyColumnName };

    static TabularDatasetError duplicateColumn(std::string name);
    static TabularDatasetError rowWidth(std::int64_t row, std::int64_t expected, std::int64_t actual);
    static TabularDatasetError incompatibleValue(std::int64_t row, std::string column);
    static TabularDatasetError emptyColumnName();

    Kind kind() const { return kind_; }
    // The offending column's name (duplicateColumn, incompatibleValue).
    const std::string& column() const { return column_; }
    // 1-based row index (rowWidth, incompatibleValue).
    std::int64_t row() const { return row_; }
    std::int64_t expected() const { return expected_; }
    std::int64_t actual() const { return actual_; }

    const char* what() const noexcept override;
    friend bool operator==(const TabularDatasetError& lhs, const TabularDatasetError& rhs)
    {
        return lhs.kind_ == rhs.kind_ && lhs.column_ == rhs.column_ && lhs.row_ == rhs.row_
            && lhs.expected_ == rhs.expected_ && lhs.actual_ == rhs.actual_;
    }

private:
    explicit TabularDatasetError(Kind kind) : kind_(kind) { }

    Kind kind_;
    std::string column_;
    std::int64_t row_ = 0;
    std::int64_t expected_ = 0;
    std::int64_t actual_ = 0;
};

} // namespace quillbrae
