#pragma once

#include "ExternalProgram.h"
#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <locale>
#include <optional>
#include <string>

namespace quillbrae::testing {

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

// A test that runs under a German locale, as the app does for a German user: the toolkit sets the
// process locale from the environment, and a German locale writes "1,5" and reads "0.5" as 0 in
// strtod. The locale is built from the `locales` package's sources into a private folder, since the
// machine need not have it generated; the "C" locale is back after the test.
class GermanLocale : public ::testing::Test {
protected:
    void useGermanLocale()
    {
        folder_.emplace();
        ASSERT_EQ(runProgram({"localedef", "-i", "de_DE", "-f", "UTF-8", (*folder_ / "de_DE.UTF-8").string()}), 0)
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
    std::optional<TemporaryDirectory> folder_;
};

} // namespace quillbrae::testing
