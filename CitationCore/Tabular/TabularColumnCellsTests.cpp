/*
 * Checks that a TabularColumnCells gives back every cell unchanged, in kind, value and exact
 * bytes. It covers cells appended in order and cells set in place in reverse order at precomputed
 * text offsets. It also checks that the text size equals the sum of storedTextSize over the
 * strings.
 */
#include "Tabular/TabularColumnCells.h"

#include "TabularValueShorthands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quillbrae {
namespace {

using testing::boolean;
using testing::integer;
using testing::null;
using testing::real;
using testing::text;

// Texts whose lengths sit on either side of each step of the stored length (one byte below 128,
// two below 16,384, three below 2,097,152), with bytes a length prefix could be confused with.
std::vector<TabularValue> cellsOfEveryKind()
{
    std::vector<TabularValue> values = {
        null,
        integer(std::numeric_limits<std::int64_t>::min()),
        integer(std::numeric_limits<std::int64_t>::max()),
        integer(0),
        integer(-1),
        real(-0.0),
        real(1e300),
        real(std::numeric_limits<double>::denorm_min()),
        real(0.1),
        boolean(true),
        boolean(false),
        text(""),
        text(std::string(1, '\0')),
        text("\xC3\xA9t\xC3\xA9 \xF0\x9F\x98\x80"),
    };
    // Each length crosses a step of the prefix: 127 takes one length byte, 128 and 16,383 take
    // two, 16,384 and 2,097,151 take three, and 2,097,152 takes four. The 0x80 filler has the
    // continuation bit set, and the marked first and last bytes expose a misread length. The null
    // after each text checks that the next word is still read right.
    for (const std::size_t length : {127, 128, 129, 16'383, 16'384, 2'097'151, 2'097'152}) {
        std::string value(length, '\x80');
        value.front() = 'a';
        value.back() = '\x7f';
        values.push_back(text(std::move(value)));
        values.push_back(null);
    }
    return values;
}

void expectCells(const TabularColumnCells& cells, const std::vector<TabularValue>& values, std::string_view how)
{
    // ASSERT ends this function on a size mismatch, so the loop never indexes past the column.
    ASSERT_EQ(cells.size(), values.size()) << how;
    for (std::size_t row = 0; row < values.size(); ++row) {
        const TabularValue& expected = values[row];
        EXPECT_EQ(cells.kind(row), expected.kind()) << how << " row " << row;
        EXPECT_EQ(cells.isNull(row), expected.isNull()) << how << " row " << row;
        EXPECT_EQ(cells.value(row), expected) << how << " row " << row;
        switch (expected.kind()) {
        case TabularValue::Kind::string:
            // Byte for byte: the value's equality would let a canonically equivalent text pass.
            EXPECT_EQ(cells.stringValue(row), expected.stringValue()) << how << " row " << row;
            break;
        case TabularValue::Kind::double_:
            // Minus zero compares equal to zero, so the sign bit is checked separately to catch a
            // lost -0.0.
            EXPECT_EQ(std::signbit(cells.doubleValue(row)), std::signbit(expected.doubleValue()))
                << how << " row " << row;
            break;
        default:
            break;
        }
    }
}

TEST(TabularColumnCells, KeepsEveryCellAsAppended)
{
    const std::vector<TabularValue> values = cellsOfEveryKind();
    TabularColumnCells cells;
    std::size_t textBytes = 0;
    for (const TabularValue& value : values) {
        cells.append(value);
        if (value.kind() == TabularValue::Kind::string)
            textBytes += TabularColumnCells::storedTextSize(value.stringValue().size());
    }
    expectCells(cells, values, "appended");
    EXPECT_EQ(cells.textBytes(), textBytes);
}

// A reader fills rows out of order, each text at an offset it has worked out from the sizes of the
// texts before it; the rows then read as if appended in order.
TEST(TabularColumnCells, KeepsEveryCellAsFilledInPlace)
{
    const std::vector<TabularValue> values = cellsOfEveryKind();
    std::vector<std::size_t> offsets;
    std::size_t textBytes = 0;
    for (const TabularValue& value : values) {
        // Every row records the offset reached so far, non-string rows included, so offsets[row]
        // is where that row's text would start if the cells were appended in order.
        offsets.push_back(textBytes);
        if (value.kind() == TabularValue::Kind::string)
            textBytes += TabularColumnCells::storedTextSize(value.stringValue().size());
    }
    TabularColumnCells cells;
    cells.resizeForFilling(values.size(), textBytes);
    // Filling from the last row down shows that setString depends only on the offset it is given,
    // not on the order of calls.
    for (std::size_t row = values.size(); row-- > 0;) {
        const TabularValue& value = values[row];
        switch (value.kind()) {
        case TabularValue::Kind::null:
            cells.setNull(row);
            break;
        case TabularValue::Kind::integer:
            cells.setInteger(row, value.integerValue());
            break;
        case TabularValue::Kind::double_:
            cells.setDouble(row, value.doubleValue());
            break;
        case TabularValue::Kind::boolean:
            cells.setBoolean(row, value.booleanValue());
            break;
        case TabularValue::Kind::string: {
            const std::size_t next = cells.setString(row, offsets[row], value.stringValue());
            // The returned offset must lie just past the prefix and bytes, which is the next
            // string's offset when strings are consecutive.
            EXPECT_EQ(next, offsets[row] + TabularColumnCells::storedTextSize(value.stringValue().size()))
                << "row " << row;
            break;
        }
        }
    }
    expectCells(cells, values, "filled in place");
    EXPECT_EQ(cells.textBytes(), textBytes);
}

} // namespace
} // namespace quillbrae
