#pragma once

#include "Tabular/TabularValue.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace quillbrae {

namespace detail {

// Leaves the elements of a resized vector uninitialised, so a reader that fills a column from
// several threads does not first write every byte of it once from one thread.
template <typename T>
struct UninitializedAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = UninitializedAllocator<U>;
    };
    UninitializedAllocator() = default;
    template <typename U>
    UninitializedAllocator(const UninitializedAllocator<U>&) noexcept
    {
    }
    template <typename U>
    void construct(U* place) noexcept
    {
        ::new (static_cast<void*>(place)) U;
    }
    template <typename U, typename... Arguments>
    void construct(U* place, Arguments&&... arguments)
    {
        ::new (static_cast<void*>(place)) U(std::forward<Arguments>(arguments)...);
    }
};

} // namespace detail

// The cells of one column of a table, kept column by column: a kind byte and an 8-byte word per
// cell (the integer, the bits of the double, the boolean, or where the cell's text begins) and the
// texts back to back, each after its length. A million numbers cost nine bytes each, where a row of
// 40-byte variants in a vector of its own cost far more, and a pass over one column reads only that
// column.
class TabularColumnCells {
public:
    using Kind = TabularValue::Kind;

    std::size_t size() const { return kinds_.size(); }
    // The bytes the column's texts take, lengths included.
    std::size_t textBytes() const { return text_.size(); }
    Kind kind(std::size_t row) const { return kinds_[row]; }
    bool isNull(std::size_t row) const { return kinds_[row] == Kind::null; }
    std::int64_t integerValue(std::size_t row) const { return std::bit_cast<std::int64_t>(words_[row]); }
    double doubleValue(std::size_t row) const { return std::bit_cast<double>(words_[row]); }
    bool booleanValue(std::size_t row) const { return words_[row] != 0; }
    std::string_view stringValue(std::size_t row) const;
    TabularValue value(std::size_t row) const;

    // Room for `cells` cells and `textBytes` bytes of their texts (the sum of
    // storedTextSize over the string cells to come).
    void reserve(std::size_t cells, std::size_t textBytes = 0);
    void append(const TabularValue& value);
    void appendNull() { appendWord(Kind::null, 0); }
    void appendInteger(std::int64_t value) { appendWord(Kind::integer, std::bit_cast<std::uint64_t>(value)); }
    void appendDouble(double value) { appendWord(Kind::double_, std::bit_cast<std::uint64_t>(value)); }
    void appendBoolean(bool value) { appendWord(Kind::boolean, value ? 1 : 0); }
    void appendString(std::string_view text);
    // Appends the cell at `row` of another column as it is, without making a value of it.
    void appendCell(const TabularColumnCells& source, std::size_t row);

    // Filling in place, for readers that know the size of a column before they read it and write
    // its rows from several threads, each into rows and text of its own: `resizeForFilling` makes
    // room for the cells and for texts of `textBytes` (the sum of `storedTextSize` over the string
    // cells to come), and each cell is then set once.
    void resizeForFilling(std::size_t cells, std::size_t textBytes);
    static std::size_t storedTextSize(std::size_t length);
    void setNull(std::size_t row) { setWord(row, Kind::null, 0); }
    void setInteger(std::size_t row, std::int64_t value)
    {
        setWord(row, Kind::integer, std::bit_cast<std::uint64_t>(value));
    }
    void setDouble(std::size_t row, double value) { setWord(row, Kind::double_, std::bit_cast<std::uint64_t>(value)); }
    void setBoolean(std::size_t row, bool value) { setWord(row, Kind::boolean, value ? 1 : 0); }
    // Writes the text at `textOffset` of the text room and returns the offset after it.
    std::size_t setString(std::size_t row, std::size_t textOffset, std::string_view text);

private:
    void appendWord(Kind kind, std::uint64_t word)
    {
        kinds_.push_back(kind);
        words_.push_back(word);
    }
    void setWord(std::size_t row, Kind kind, std::uint64_t word)
    {
        kinds_[row] = kind;
        words_[row] = word;
    }

    std::vector<Kind, detail::UninitializedAllocator<Kind>> kinds_;
    std::vector<std::uint64_t, detail::UninitializedAllocator<std::uint64_t>> words_;
    std::vector<char, detail::UninitializedAllocator<char>> text_;
};

} // namespace quillbrae
