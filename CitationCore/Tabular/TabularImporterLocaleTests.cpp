#include "Tabular/TabularImporter.h"

#include "ExternalProgram.h"
#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <locale>
#include <optional>
#include <string>

namespace quillbrae {
namespace {

constexpr TabularImportLimits kLimits{.maximumBytes = 25'000'000, .maximumRows = 100'000, .maximumColumns = 1'000};

constexpr std::string_view kCSV = "ratio,hex,text,count\n0.5,-0x1A,\"1,5\",7\n2.25e3,-0x1p-2,x,-8\n";
constexpr std::string_view kJSON = R"([{"ratio":0.5,"big":1e19},{"ratio":2.25e3,"big":-0.0}])";

// The C++ global locale takes the number punctuation of the process locale as setlocale loaded it.
// A std::locale by name would load the locale again through newlocale, which under LOCPATH never
// frees its copy of the search path (glibc), and LeakSanitizer rightly reports that.
class ProcessLocaleNumberPunctuation final : public std::numpunct<char> {
public:
    ProcessLocaleNumberPunctuation()
        : decimalPoint_(std::localeconv()->decimal_point[0]), thousandsSeparator_(std::localeconv()->thousands_sep[0]),
          grouping_(std::localeconv()->grouping)
    {
    }

private:
    char do_decimal_point() const override { return decimalPoint_; }
    char do_thousands_sep() const override { return thousandsSeparator_; }
    std::string do_grouping() const override { return grouping_; }

    char decimalPoint_;
    char thousandsSeparator_;
    std::string grouping_;
};

// The app's toolkit sets the process locale from the environment, so reading must not depend on it.
// The German locale writes "1,5" and reads "0.5" as 0 in strtod; it is built from the `locales`
// package's sources into a private folder, since the machine need not have it generated.
class GermanLocale : public ::testing::Test {
protected:
    void useGermanLocale()
    {
        folder_.emplace();
        ASSERT_EQ(testing::runProgram({"localedef", "-i", "de_DE", "-f", "UTF-8", (*folder_ / "de_DE.UTF-8").string()}),
                  0)
            << "localedef could not build de_DE.UTF-8 (package locales)";
        // LOCPATH only for this one load, so that no other locale lookup sees it.
        ::setenv("LOCPATH", folder_->path().c_str(), 1);
        const char* const loaded = std::setlocale(LC_ALL, "de_DE.UTF-8");
        ::unsetenv("LOCPATH");
        ASSERT_NE(loaded, nullptr);
        ASSERT_STREQ(std::localeconv()->decimal_point, ",");
        std::locale::global(std::locale(std::locale::classic(), new ProcessLocaleNumberPunctuation));
        ASSERT_EQ(std::use_facet<std::numpunct<char>>(std::locale()).decimal_point(), ',');
    }

    void TearDown() override
    {
        if (!folder_)
            return;
        std::setlocale(LC_ALL, "C");
        std::locale::global(std::locale::classic());
    }

private:
    std::optional<quillbrae::testing::TemporaryDirectory> folder_;
};

TEST_F(GermanLocale, ImportsAndWritesNumbersAsInTheCLocale)
{
    const std::string csvBytesInCLocale = TabularImporter::parseCSV(kCSV, kLimits, {}).canonicalBytes({});
    const std::string jsonRowsInCLocale = TabularImporter::parseJSON(kJSON, kLimits, {}).talvikRowsJSON({});
    useGermanLocale();

    const TabularDataset csv = TabularImporter::parseCSV(kCSV, kLimits, {});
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

    const TabularDataset json = TabularImporter::parseJSON(kJSON, kLimits, {});
    EXPECT_EQ(json.talvikRowsJSON({}), jsonRowsInCLocale);
    EXPECT_EQ(json.talvikRowsJSON({}), R"([{"big":1e+19,"ratio":0.5},{"big":0.0,"ratio":2250.0}])");
}

} // namespace
} // namespace quillbrae
