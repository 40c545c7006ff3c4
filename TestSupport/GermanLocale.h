#pragma once

#include "ExternalProgram.h"
#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <locale>
#include <optional>

namespace quillbrae::testing {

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
        ::setenv("LOCPATH", folder_->path().c_str(), 1);
        ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
        std::locale::global(std::locale("de_DE.UTF-8"));
        ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    }

    void TearDown() override
    {
        if (!folder_)
            return;
        std::setlocale(LC_ALL, "C");
        std::locale::global(std::locale::classic());
        ::unsetenv("LOCPATH");
    }

private:
    std::optional<TemporaryDirectory> folder_;
};

} // namespace quillbrae::testing
