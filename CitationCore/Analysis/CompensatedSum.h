#pragma once

#include <cmath>
#include <concepts>
#include <cstddef>

namespace quillbrae {

// A sum that keeps, beside its running total, the exact rounding error of every addition (Knuth's
// two-sum), so that it carries about twice the digits of `Number`. A column of values near 10^15
// that differ in their last digits keeps those digits, which a plain sum of a few thousand of them
// has already lost to the magnitude of its total.
template <std::floating_point Number>
class CompensatedSum {
public:
    void add(Number value)
    {
        // Without a branch: the error is exact for any two finite values whose sum does not overflow.
        const Number total = total_ + value;
        const Number addend = total - total_;
        error_ += (total_ - (total - addend)) + (value - addend);
        total_ = total;
    }

    // The exact product `value` x `factor` added as two parts (the rounded product and its error).
    void addProduct(Number value, Number factor)
    {
        const Number product = value * factor;
        add(product);
        add(std::fma(value, factor, -product));
    }

    // Another sum, possibly kept in a narrower type, added with the digits it carries.
    template <std::floating_point Other>
    void add(const CompensatedSum<Other>& other)
    {
        add(static_cast<Number>(other.total_));
        add(static_cast<Number>(other.error_));
    }

    Number value() const { return total_ + error_; }

    // False once an addition has overflowed: the sum must then be taken in a wider type.
    bool isFinite() const { return std::isfinite(total_) && std::isfinite(error_); }

    // this / count - other / otherCount, rounded once at the end: the difference of two means keeps
    // the digits the means share, which subtracting the two rounded means would lose.
    Number differenceOfQuotients(std::size_t count, const CompensatedSum& other, std::size_t otherCount) const
    {
        const auto n = static_cast<Number>(count);
        const auto otherN = static_cast<Number>(otherCount);
        CompensatedSum numerator;
        numerator.addProduct(total_, otherN);
        numerator.addProduct(error_, otherN);
        numerator.addProduct(other.total_, -n);
        numerator.addProduct(other.error_, -n);
        return numerator.value() / (n * otherN);
    }

private:
    template <std::floating_point Other>
    friend class CompensatedSum;

    Number total_ = 0;
    Number error_ = 0;
};

} // namespace quillbrae
