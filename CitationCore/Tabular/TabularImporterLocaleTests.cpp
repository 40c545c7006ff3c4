/*
 * Checks that number parsing and number output do not depend on the process locale. The CSV and
 * JSON samples are parsed and serialized once in the starting locale. They are then parsed again
 * after useGermanLocale switches to a German locale, and must match both the earlier bytes and
 * fixed expected text.
 */
#include "Tabular/TabularImporter.h"

#include "GermanLocale.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <locale>
#include <optional>
#include <string>

namespace quillbrae {
namespace {

// The hex column reads -0x1A as -26 and -0x1p-2 as -0.25, so it types as double. "1,5" is quoted
// and stays the text 1,5 rather than a decimal-comma number.
constexpr std::string_view kCSV = "ratio,hex,text,count\n0.5,-0x1A,\"1,5\",7\n2.25e3,-0x1p-2,x,-8\n";
// 1e19 is beyond the 64-bit integer range, so big is a double column, and its -0.0 is written as
// 0.0 in the expected output.
constexpr std::string_view kJSON = R"([{"ratio":0.5,"big":1e19},{"ratio":2.25e3,"big":-0.0}])";

using testing::GermanLocale;

TEST_F(GermanLocale, ImportsAndWritesNumbersAsInTheCLocale)
{
    // Baselines taken before the locale changes.
    const std::string csvBytesInCLocale =
        TabularImporter::parseCSV(kCSV, kStandardTabularImportLimits, {}).canonicalBytes({});
    const std::string jsonRowsInCLocale =
        TabularImporter::parseJSON(kJSON, kStandardTabularImportLimits, {}).talvikRowsJSON({});
    useGermanLocale();

    const TabularDataset csv = TabularImporter::parseCSV(kCSV, kStandardTabularImportLimits, {});
    ASSERT_EQ(csv.columns().size(), 4u);
    EXPECT_EQ(csv.columns()[0].type, TabularType::double_);
    EXPECT_EQ(csv.rows()[0][0], TabularValue::double_(0.5));
    EXPECT_EQ(csv.rows()[1][0], TabularValue::double_(2250));
    EXPECT_EQ(csv.rows()[0][1], TabularValue::double_(-26));
    EXPECT_EQ(csv.rows()[1][1], TabularValue::double_(-0.25));
    EXPECT_EQ(csv.rows()[0][2], TabularValue::string("1,5"));
    EXPECT_EQ(csv.canonicalBytes({}), csvBytesInCLocale);
    EXPECT_EQ(
        csv.canonicalBytes({}),
        R"({"columns":[{"name":"ratio","type":"double"},{"name":"hex","type":"double"},{"name":"text","type":"string"},{"name":"count","type":"integer"}],)"
        R"("rows":[[{"type":"double","value":0.5},{"type":"double","value":-26.0},{"type":"string","value":"1,5"},{"type":"integer","value":7}],)"
        R"([{"type":"double","value":2250.0},{"type":"double","value":-0.25},{"type":"string","value":"x"},{"type":"integer","value":-8}]]})");

    const TabularDataset json = TabularImporter::parseJSON(kJSON, kStandardTabularImportLimits, {});
    EXPECT_EQ(json.talvikRowsJSON({}), jsonRowsInCLocale);
    // Keys come out in ascending order, big before ratio, and whole doubles keep a point and
    // digit, as in 2250.0 and 0.0.
    EXPECT_EQ(json.talvikRowsJSON({}), R"([{"big":1e+19,"ratio":0.5},{"big":0.0,"ratio":2250.0}])");
}

} // namespace
} // namespace quillbrae
