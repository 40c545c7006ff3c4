#include "DataWorkbench/DataVisualizeOverview.h"
#include "Foundation/BatchInventoryPipeline.h"
#include "Library/CitationLibraryModel.h"
#include "Library/DuplicateGroupsSheetModel.h"
#include "Library/InventoryTexts.h"

#include <QCoreApplication>
#include <QTranslator>

#include <gtest/gtest.h>

#include <functional>

namespace quillbrae {
namespace {

// A translation whose every plural form is "<%n>" and which has no other text, so a test sees
// whether a count reached the translation as its number or was spelled into the sentence first.
class PluralFormsTranslator final : public QTranslator {
public:
    bool isEmpty() const override { return false; }

    QString translate(const char*, const char*, const char*, int n) const override
    {
        return n >= 0 ? QStringLiteral("<%n>") : QString();
    }
};

// Installed for the life of the object.
class InstalledTranslator {
public:
    InstalledTranslator() { QCoreApplication::installTranslator(&translator_); }
    ~InstalledTranslator() { QCoreApplication::removeTranslator(&translator_); }
    InstalledTranslator(const InstalledTranslator&) = delete;
    InstalledTranslator& operator=(const InstalledTranslator&) = delete;

private:
    PluralFormsTranslator translator_;
};

struct PluralCase {
    const char* name;
    std::function<QString(int)> text;
    QString one; // English, with no translator
    QString twentyOne; // English, with no translator
};

const PluralCase kPluralCases[] = {
    {"scan progress", [](int n) { return BatchInventoryPipeline::readingCountText(std::size_t(n)); },
     QStringLiteral("Reading 1 file…"), QStringLiteral("Reading 21 files…")},
    {"rename in place", &InventoryTexts::renamedInPlace, QStringLiteral("Renamed 1 file in place"),
     QStringLiteral("Renamed 21 files in place")},
    {"catalogs not reached", [](int n) { return InventoryTexts::catalogsNotReached(0, n); },
     QStringLiteral("Couldn't reach the scholarly catalogs. Check your connection. 1 document was not looked up."),
     QStringLiteral("Couldn't reach the scholarly catalogs. Check your connection. 21 documents were not looked up.")},
    {"library count", &CitationLibraryModel::countText, QStringLiteral("1 item"), QStringLiteral("21 items")},
    {"projects", &DataVisualizeOverview::countText, QStringLiteral("1 active project"),
     QStringLiteral("21 active projects")},
    {"duplicate groups", [](int n) { return DuplicateGroupsSheetModel::dismissedDuplicatesAcrossGroups(2, n); },
     QStringLiteral("Dismissed 2 duplicates across 1 group"),
     QStringLiteral("Dismissed 2 duplicates across 21 groups")},
};

TEST(PluralTexts, EnglishNeedsNoTranslator)
{
    for (const PluralCase& pluralCase : kPluralCases) {
        EXPECT_EQ(pluralCase.text(1), pluralCase.one) << pluralCase.name;
        EXPECT_EQ(pluralCase.text(21), pluralCase.twentyOne) << pluralCase.name;
    }
}

// A language whose form for 21 differs from the one for 2 gets the number itself to choose by.
TEST(PluralTexts, ACountReachesTheTranslationAsItsNumber)
{
    const InstalledTranslator translator;
    for (const PluralCase& pluralCase : kPluralCases) {
        EXPECT_EQ(pluralCase.text(2), QStringLiteral("<2>")) << pluralCase.name;
        EXPECT_EQ(pluralCase.text(21), QStringLiteral("<21>")) << pluralCase.name;
    }
}

} // namespace
} // namespace quillbrae
