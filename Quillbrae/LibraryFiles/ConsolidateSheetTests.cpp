/*
 * Drives ConsolidateSheet against a RenameBatch fixture, with a temporary library folder and
 * settings kept in an ini file beside it. Each test adds a root and documents, saves the store
 * context, builds a sheet and shows it, then waits until the plan summary is set. It checks the
 * counts and labels the user reads, which buttons are visible or default, and how Return and
 * Escape behave. Some tests also snapshot the library folder and the context to prove that
 * planning writes nothing.
 */
#include "LibraryFiles/ConsolidateSheet.h"

#include "Foundation/AppModel.h"
#include "Foundation/AppSettings.h"
#include "Foundation/BatchEntity.h"
#include "Foundation/BookmarkRecord.h"
#include "Foundation/DocumentEntity.h"

#include "QStringPrinting.h"
#include "RenameTesting.h"

#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace quillbrae {
namespace {

using testing::RenameBatch;

using testing::deepLearning;
using testing::graphs;
using testing::speech;

// The library path is only a path until chooseLibrary creates it, so tests can plan against a
// folder that is missing, gone or freshly made.
class ConsolidateSheetTest : public ::testing::Test {
protected:
    RenameBatch fixture;
    testing::TemporaryDirectory folders;
    std::filesystem::path library = folders / "Library";
    // The defaults live in a file inside the temporary directory, so a stored library bookmark
    // never leaks between tests or into the user's own settings.
    QSettings defaults{QString::fromStdString((folders / "settings.ini").string()), QSettings::IniFormat};

    BatchEntity& batch() { return fixture.batch(); }
    QString libraryPath() const { return QFile::decodeName(library.c_str()); }

    void chooseLibrary()
    {
        // The folder is created before the bookmark is made, so the bookmark is made for a folder
        // that exists.
        std::filesystem::create_directories(library);
        batch().setDestinationBookmarkData(BookmarkRecord::make(libraryPath()));
    }

    // A document of its own content, accepted unless told otherwise; no file is needed to plan.
    std::shared_ptr<DocumentEntity> add(const std::string& path, const testing::CitationFields& fields,
                                        bool accepted = true)
    {
        auto document = fixture.addDocument(0, path, fields, accepted);
        // Using the path as the hash gives each document its own content; a test makes two
        // documents share content by overriding it, as b.pdf does with "a.pdf".
        document->setSha256(QString::fromStdString(path));
        return document;
    }

    // Built but not shown, so the tests can look at it in the state it has before any plan is
    // ready.
    std::unique_ptr<ConsolidateSheet> sheet()
    {
        return std::make_unique<ConsolidateSheet>(fixture.batchPointer(), NamingTemplate::authorTitleYear,
                                                  FolderScheme::of(FolderScheme::year), defaults);
    }

    // The sheet as the user sees it once it has planned.
    std::unique_ptr<ConsolidateSheet> openSheet()
    {
        auto shown = sheet();
        shown->show();
        // qWaitFor spins the event loop until the planning coroutine has set the summary; EXPECT
        // rather than ASSERT, so a timeout is reported and the sheet is still returned.
        EXPECT_TRUE(QTest::qWaitFor([&] { return shown->summary().has_value(); }));
        return shown;
    }
};

// isVisibleTo(&sheet) judges visibility relative to the sheet, so this works on a sheet that was
// never shown, and hidden labels such as the folder note drop out.
QStringList shownTexts(const QWidget& sheet)
{
    QStringList texts;
    for (const QLabel* label : sheet.findChildren<QLabel*>()) {
        if (label->isVisibleTo(&sheet) && !label->text().isEmpty())
            texts << label->text();
    }
    return texts;
}

QPushButton* button(const QWidget& sheet, const char* name)
{
    return sheet.findChild<QPushButton*>(QString::fromLatin1(name));
}

// The tooltip holds the whole path; the label's own text may be shortened.
QString destination(const QWidget& sheet)
{
    return sheet.findChild<QLabel*>("destination")->toolTip();
}

const QString kFolderNote = "This folder is created the first time you consolidate.";

TEST_F(ConsolidateSheetTest, OpensPlanningAndThenCountsWhatTheRunWouldDo)
{
    fixture.addRoot("papers");
    // Trace of the expected {1, 1, 1, 2}: a.pdf is the one to copy, and b.pdf shares its content,
    // so it is collapsed. c.pdf's planned name is already in the library. draft.pdf and
    // untitled.pdf, whose title is only whitespace, are the two counted as waiting. The dismissed
    // one counts nowhere.
    add("a.pdf", deepLearning);
    add("b.pdf", speech)->setSha256("a.pdf");
    add("c.pdf", graphs);
    add("draft.pdf", graphs, false);
    add("untitled.pdf", {" \n", "Nobody", "2000"});
    add("dismissed.pdf", graphs, false)->setExcludedFromLibrary(true);
    chooseLibrary();
    // This is the name the author–title–year template and the year scheme give c.pdf, so c counts
    // as already present.
    testing::writeFiles(library, {{"2020/Ortiz – Graph Methods (2020).pdf", "already there"}});
    fixture.context().save();
    const auto before = testing::filesBelow(library);

    // Before planning ends, the progress bar shows, Consolidate is disabled, and the folder note
    // shows because the destination is not yet known.
    const auto unshown = sheet();
    EXPECT_TRUE(unshown->findChild<QProgressBar*>()->isVisibleTo(unshown.get()));
    EXPECT_FALSE(button(*unshown, "consolidate")->isEnabled());
    EXPECT_TRUE(shownTexts(*unshown).contains(kFolderNote)) << "until the folder is known";

    const auto shown = openSheet();

    EXPECT_EQ(shown->summary(), (ConsolidatePlanSummary{1, 1, 1, 2}));
    const QStringList texts = shownTexts(*shown);
    for (const QString& expected :
         {QString("1 to copy"), QString("1 duplicate collapsed"), QString("1 already present"),
          QString("2 documents haven't been accepted yet and will be skipped.")})
        EXPECT_TRUE(texts.contains(expected)) << expected.toStdString() << " in " << texts.join(" | ").toStdString();
    EXPECT_FALSE(texts.contains(kFolderNote));
    EXPECT_EQ(destination(*shown), libraryPath());
    EXPECT_FALSE(shown->findChild<QProgressBar*>()->isVisibleTo(shown.get()));
    // With documents waiting, plain Consolidate gives way to Consolidate Accepted, and Review
    // First takes Return.
    EXPECT_FALSE(button(*shown, "consolidate")->isVisibleTo(shown.get()));
    EXPECT_TRUE(button(*shown, "consolidateAccepted")->isVisibleTo(shown.get()));
    EXPECT_TRUE(button(*shown, "reviewFirst")->isDefault());
    EXPECT_EQ(testing::filesBelow(library), before);
    EXPECT_FALSE(fixture.context().hasChanges()) << "the sheet changes nothing";
}

// Each case pairs counts with the exact texts expected; a null warning means no warning line may
// appear at all.
TEST_F(ConsolidateSheetTest, CountsTakeTheirSingularOnlyForOne)
{
    struct Case {
        int duplicates;
        int waiting;
        const char* collapsed;
        const char* warning;
    };
    const Case cases[] = {
        {0, 0, "0 duplicates collapsed", nullptr},
        {1, 1, "1 duplicate collapsed", "1 document hasn't been accepted yet and will be skipped."},
        {2, 2, "2 duplicates collapsed", "2 documents haven't been accepted yet and will be skipped."},
    };
    for (const Case& test : cases) {
        // A fresh fixture per case keeps documents from piling up across cases; first.pdf is
        // always the single copy.
        RenameBatch batchFixture;
        batchFixture.addRoot("papers");
        // Documents added without their own hash all share one content.
        batchFixture.addDocument(0, "first.pdf", deepLearning);
        for (int n = 0; n < test.duplicates; ++n)
            batchFixture.addDocument(0, "copy" + std::to_string(n) + ".pdf", speech);
        for (int n = 0; n < test.waiting; ++n)
            batchFixture.addDocument(0, "waiting" + std::to_string(n) + ".pdf", graphs, false);
        batchFixture.context().save();
        ConsolidateSheet shown(batchFixture.batchPointer(), NamingTemplate::authorTitleYear,
                               FolderScheme::of(FolderScheme::none), defaults);
        shown.show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return shown.summary().has_value(); }));

        const QStringList texts = shownTexts(shown);
        EXPECT_TRUE(texts.contains(test.collapsed)) << texts.join(" | ").toStdString();
        EXPECT_TRUE(texts.contains("1 to copy")) << texts.join(" | ").toStdString();
        if (test.warning)
            EXPECT_TRUE(texts.contains(test.warning)) << texts.join(" | ").toStdString();
        else
            EXPECT_FALSE(texts.join(" ").contains("accepted yet")) << texts.join(" | ").toStdString();
        // Consolidate and Review First swap depending on whether anything waits.
        EXPECT_EQ(button(shown, "consolidate")->isVisibleTo(&shown), !test.warning);
        EXPECT_EQ(button(shown, "reviewFirst")->isVisibleTo(&shown), test.warning != nullptr);
    }
}

// With no batch bookmark and no stored default, the sheet shows the suggested folder under the
// user's documents directory (or the literal fallback), and nothing can be present, so every
// document is to copy.
TEST_F(ConsolidateSheetTest, WithoutALibraryFolderTheSuggestedOneIsShownAndEverythingIsToCopy)
{
    fixture.addRoot("papers");
    add("a.pdf", deepLearning);
    add("b.pdf", speech);
    fixture.context().save();

    const auto shown = openSheet();

    const auto documents = AppModel::userDocumentsDirectory();
    EXPECT_EQ(destination(*shown),
              documents ? QDir(documents->toLocalFile()).filePath("Quillbrae Library")
                        : QString("~/Documents/Quillbrae Library"));
    EXPECT_TRUE(shownTexts(*shown).contains(kFolderNote));
    EXPECT_EQ(shown->summary(), (ConsolidatePlanSummary{2, 0, 0, 0}));
}

// The last folder chosen is gone and nothing stands in its place: its path is still where the
// copies would go, and nothing can be present in it yet.
TEST_F(ConsolidateSheetTest, ALastFolderThatIsGoneIsShownWithTheFolderNote)
{
    fixture.addRoot("papers");
    add("a.pdf", deepLearning);
    // Creating and then removing the folder leaves a stored default whose bookmark was made for a
    // real folder that no longer exists.
    std::filesystem::create_directories(library);
    defaults.setValue("defaultLibraryBookmark", BookmarkRecord::make(libraryPath()));
    std::filesystem::remove(library);
    fixture.context().save();

    const auto shown = openSheet();

    EXPECT_EQ(destination(*shown), libraryPath());
    EXPECT_TRUE(shownTexts(*shown).contains(kFolderNote));
    EXPECT_EQ(shown->summary(), (ConsolidatePlanSummary{1, 0, 0, 0}));
}

TEST_F(ConsolidateSheetTest, ALongPathIsShortenedInTheMiddleToTwoLines)
{
    fixture.addRoot("papers");
    // Two components of 120 characters push the path past the label width, forcing the middle
    // elision.
    library = folders / std::string(120, 'a') / std::string(120, 'b') / "Quillbrae Library";
    chooseLibrary();
    fixture.context().save();

    const auto shown = openSheet();

    const QLabel* label = shown->findChild<QLabel*>("destination");
    const QStringList lines = label->text().split('\n');
    ASSERT_EQ(lines.size(), 2) << label->text().toStdString();
    EXPECT_TRUE(lines[0].startsWith(QString::fromStdString(folders.path().string()))) << "the start is kept";
    EXPECT_TRUE(lines[1].endsWith("/Quillbrae Library")) << "and the end";
    EXPECT_TRUE(label->text().contains(QChar(0x2026))) << "the middle gives way";
    for (const QString& line : lines)
        EXPECT_LE(label->fontMetrics().horizontalAdvance(line), label->width()) << line.toStdString();
    EXPECT_EQ(label->toolTip(), libraryPath()) << "the whole path stays readable";
    EXPECT_TRUE(label->textInteractionFlags() & Qt::TextSelectableByMouse);
}

TEST_F(ConsolidateSheetTest, ReturnConfirmsOnlyOnceThePlanIsReadyAndEscapeCloses)
{
    fixture.addRoot("papers");
    add("a.pdf", deepLearning);
    chooseLibrary();
    fixture.context().save();

    const auto planning = sheet();
    QSignalSpy confirmedEarly(planning.get(), &ConsolidateSheet::consolidateChosen);
    // open() shows the sheet without waiting, so Return arrives while Consolidate is still
    // disabled; Escape must then reject the sheet with no signal.
    planning->open();
    QTest::keyClick(planning.get(), Qt::Key_Return);
    EXPECT_EQ(confirmedEarly.count(), 0) << "Consolidate is disabled while the plan is made";
    QTest::keyClick(planning.get(), Qt::Key_Escape);
    EXPECT_FALSE(planning->isVisible());
    EXPECT_EQ(planning->result(), QDialog::Rejected);
    EXPECT_EQ(confirmedEarly.count(), 0);

    const auto ready = openSheet();
    bool closedFirst = false;
    // The lambda records visibility at the moment the signal fires, which proves the close comes
    // first.
    QObject::connect(ready.get(), &ConsolidateSheet::consolidateChosen, [&] { closedFirst = !ready->isVisible(); });
    QSignalSpy confirmed(ready.get(), &ConsolidateSheet::consolidateChosen);
    QTest::keyClick(ready.get(), Qt::Key_Return);
    EXPECT_EQ(confirmed.count(), 1);
    EXPECT_TRUE(closedFirst) << "the sheet closes before the run starts";
}

TEST_F(ConsolidateSheetTest, WithDocumentsWaitingReturnSendsTheUserToReviewFirst)
{
    fixture.addRoot("papers");
    add("a.pdf", deepLearning);
    add("b.pdf", speech, false);
    chooseLibrary();
    fixture.context().save();

    const auto first = openSheet();
    QSignalSpy review(first.get(), &ConsolidateSheet::reviewFirstChosen);
    QSignalSpy confirmed(first.get(), &ConsolidateSheet::consolidateChosen);
    QTest::keyClick(first.get(), Qt::Key_Return);
    EXPECT_EQ(review.count(), 1);
    EXPECT_EQ(confirmed.count(), 0);
    EXPECT_FALSE(first->isVisible());

    const auto second = openSheet();
    QSignalSpy confirmedAnyway(second.get(), &ConsolidateSheet::consolidateChosen);
    // Consolidate Accepted is the way to run anyway, skipping the waiting document.
    QTest::mouseClick(button(*second, "consolidateAccepted"), Qt::LeftButton);
    EXPECT_EQ(confirmedAnyway.count(), 1);
    EXPECT_FALSE(second->isVisible());
}

} // namespace
} // namespace quillbrae
