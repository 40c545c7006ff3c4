/*
 * Tests how a batch's documents are grouped as duplicates, how the best copy is chosen, and how
 * the sheet model and the sheet widget resolve groups by dismissing every member but the kept one.
 * Each document is made in an InventoryBatch through add, which gives it a fixed id from
 * documentID(idBase + copy.id); groups() saves the context before grouping. The table tests raise
 * idBase for each case so that no two cases share ids. The sheet tests open a real
 * DuplicateGroupsSheet, find its widgets by object name, and process events after each action
 * before they read the result. What was stored for a document is compared through storedFlags
 * against kDismissed and kUntouched.
 */
#include "Library/DuplicateGroups.h"
#include "Library/DuplicateGroupsSheet.h"
#include "Library/DuplicateGroupsSheetModel.h"

#include "Foundation/BatchEntity.h"
#include "Foundation/DocumentEntity.h"
#include "Library/SymbolLabel.h"
#include "Store/ObjectStore.h"

#include "InventoryTestBatch.h"
#include "QStringPrinting.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace quillbrae {
namespace {

// Ids in the order of `n`, whose text order is that of `n` too.
QUuid documentID(int n)
{
    // The number is padded to 12 digits, so text order follows number order: documentID(9) ends in
    // 000000000009 and documentID(10) in 000000000010, and the first sorts before the second.
    return QUuid(QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')));
}

// A document of the batch with an id of its own choosing and the identifiers grouping reads.
struct Copy {
    // The tables build copies with positional braces, so the order of these fields is the order of
    // the values in every case below; reordering the fields changes what the cases mean.
    int id;
    QString path;
    QString sha256 = {};
    std::optional<QString> doi = {};
    std::optional<QString> isbn = {};
    std::optional<QString> title = {};
    std::optional<QString> author = {};
    std::optional<QString> year = {};
    // Passed to batch.add as reviewedByUser; in the best-copy cases it is what makes a copy rank
    // as accepted.
    bool accepted = false;
    // The cases set "crossref" here to make a copy rank as verified, and the sheet then shows the
    // "verified" badge for it.
    std::optional<QString> source = {};
    // An excluded copy takes no part in grouping: in the first case below only one copy is left,
    // so no group forms.
    bool excluded = false;
};

// Fixture that adds documents to one batch and reads back its groups, the member paths and the
// stored flags.
class DuplicateGroupsTest : public ::testing::Test {
protected:
    // Every field of the copy goes into batch.add; the id and the extracted ISBN are then set on
    // the returned entity, so the id always comes from documentID.
    std::shared_ptr<DocumentEntity> add(const Copy& copy)
    {
        auto document = batch.add({.path = copy.path,
                                   .title = copy.title,
                                   .author = copy.author,
                                   .year = copy.year,
                                   .doi = copy.doi,
                                   .source = copy.source,
                                   .reviewedByUser = copy.accepted,
                                   .excluded = copy.excluded,
                                   .sha256 = copy.sha256});
        document->setId(documentID(idBase + copy.id));
        document->setExtractedISBN(copy.isbn);
        return document;
    }

    // Saves the context first and then groups every document of the current batch.
    std::vector<DuplicateGroupModel> groups()
    {
        batch.context().save();
        return DuplicateGrouping::groups(batch.batch->documents());
    }

    // Member paths in the order the group holds them, so the tests check ordering as well as
    // membership.
    static std::vector<QString> paths(const DuplicateGroupModel& group)
    {
        std::vector<QString> result;
        for (const auto& member : group.members)
            result.push_back(member->relativePath());
        return result;
    }

    // The triple the batch reports as stored for a document; the tests expect kDismissed for
    // dismissed copies and kUntouched for kept and unrelated ones.
    std::tuple<bool, bool, bool> storedFlags(const DocumentEntity& document) { return batch.storedFlags(document); }

    static constexpr std::tuple<bool, bool, bool> kDismissed{false, true, true};
    static constexpr std::tuple<bool, bool, bool> kUntouched{false, false, false};

    testing::InventoryBatch batch;
    // Added to the ids of the copies, so that every case of a table has ids of its own.
    int idBase = 0;
};

// Copies given kSame share one 64-character hash, which is what groups them as identical files
// below.
const QString kSame = QString(64, u'a');

TEST_F(DuplicateGroupsTest, GroupsAndTheirStrongestReason)
{
    struct Case {
        const char* name;
        std::vector<Copy> copies;
        // One entry per group: its reason and member paths.
        std::vector<std::pair<QString, std::vector<QString>>> expected;
    };
    // The cases show, among other things, that links chain (A–B by DOI and B–C by ISBN make one
    // group of three); that DOIs match regardless of letter case ("10.1/x" and "10.1/X"); that the
    // reported reason is the strongest in the set ("same DOI" even when an ISBN links two of the
    // members); that a different year keeps z/three.pdf out of the title match; that empty DOIs
    // link nothing; and that groups are ordered by their smallest id (3 before 5) while members
    // are ordered by path with upper case first.
    const std::vector<Case> cases = {
        {"one document left", {{1, "a.pdf", kSame}, {2, "b.pdf", kSame, {}, {}, {}, {}, {}, false, {}, true}}, {}},
        {"equal content, one dismissed",
         {{1, "a.pdf", kSame}, {2, "b.pdf", kSame, {}, {}, {}, {}, {}, false, {}, true}, {3, "c.pdf"}},
         {}},
        {"equal content and the same DOI",
         {{1, "a.pdf", kSame, "10.1/x"}, {2, "b.pdf", kSame, "10.1/x"}},
         {{"identical file", {"a.pdf", "b.pdf"}}}},
        {"DOI links A and B, ISBN links B and C",
         {{1, "a.pdf", {}, "10.1/x"},
          {2, "b.pdf", {}, "10.1/X", "9780262033848"},
          {3, "c.pdf", {}, {}, "9780262033848"}},
         {{"same DOI", {"a.pdf", "b.pdf", "c.pdf"}}}},
        {"ISBN first, then a DOI inside the same set",
         {{1, "a.pdf", {}, {}, "9780262033848"},
          {2, "b.pdf", {}, "10.1/x", "9780262033848"},
          {3, "c.pdf", {}, "10.1/x"}},
         {{"same DOI", {"a.pdf", "b.pdf", "c.pdf"}}}},
        {"title, first author and year",
         {{1, "x/one.pdf", {}, {}, {}, "Deep learning of proteins", "Rivera, Ana", "2020"},
          {2, "y/two.pdf", {}, {}, {}, "Deep learning of proteins", "Rivera, A.", "2020"},
          {3, "z/three.pdf", {}, {}, {}, "Deep learning of proteins", "Rivera, Ana", "2021"}},
         {{"matching title and author", {"x/one.pdf", "y/two.pdf"}}}},
        {"documents without identifiers form nothing", {{1, "a.pdf"}, {2, "b.pdf", {}, ""}, {3, "c.pdf", {}, ""}}, {}},
        {"sections by smallest id, members by path with upper case first",
         {{9, "b.pdf", kSame},
          {3, "a.pdf", kSame},
          {5, "Z.pdf", {}, "10.1/y"},
          {7, "m.pdf", {}, "10.1/y"},
          {8, "B.pdf", {}, "10.1/y"}},
         {{"identical file", {"a.pdf", "b.pdf"}}, {"same DOI", {"B.pdf", "Z.pdf", "m.pdf"}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new BatchEntity, so groups() sees only the documents of that case.
        batch.batch = std::make_shared<BatchEntity>(QString::fromUtf8(c.name), QByteArray(), QByteArray());
        batch.context().insert(batch.batch);
        // With ids below 100 in each case, the ranges stay apart: the first case uses ids 101–102
        // and the second 201–203.
        idBase += 100;
        for (const Copy& copy : c.copies)
            add(copy);
        const std::vector<DuplicateGroupModel> found = groups();
        // Asserted, not just expected, because the loop below indexes found and c.expected
        // together.
        ASSERT_EQ(found.size(), c.expected.size());
        for (std::size_t i = 0; i < found.size(); ++i) {
            EXPECT_EQ(DuplicateGrouping::reasonText(found[i].reason), c.expected[i].first);
            EXPECT_EQ(paths(found[i]), c.expected[i].second);
            // A group id is the 36-character text form of a UUID, without braces and in upper
            // case.
            EXPECT_EQ(found[i].id.size(), 36);
            EXPECT_EQ(found[i].id, found[i].id.toUpper());
        }
    }
}

TEST_F(DuplicateGroupsTest, AGroupIsNamedByItsSmallestMemberIDInUpperCase)
{
    auto later = add({1, "a.pdf", kSame});
    auto earlier = add({2, "b.pdf", kSame});
    // The ids are set after adding, so a.pdf now has the larger id; the group takes b.pdf's
    // smaller id in upper case, while its members are still ordered by path.
    later->setId(QUuid(QStringLiteral("{b0000000-0000-4000-8000-000000000000}")));
    earlier->setId(QUuid(QStringLiteral("{a0000000-0000-4000-8000-00000000000f}")));
    const std::vector<DuplicateGroupModel> found = groups();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].id, "A0000000-0000-4000-8000-00000000000F");
    EXPECT_EQ(paths(found[0]), (std::vector<QString>{"a.pdf", "b.pdf"}));
}

TEST_F(DuplicateGroupsTest, TheBestCopy)
{
    struct Case {
        const char* name;
        std::vector<Copy> copies;
        QString best;
    };
    // The ranking read from these cases is verified, then accepted, then undecided, and then the
    // later year. A year counts only if it reads as a whole number, so "+2020" reads as 2020 and
    // "-5" beats "2021a". An empty or missing year loses to any readable one. When rank and year
    // are equal, the first path wins, with upper case first ("B.pdf" before "b.pdf").
    const std::vector<Case> cases = {
        {"verified beats accepted whatever the years",
         {{1, "a.pdf", {}, {}, {}, "T", {}, "2024", true},
          {2, "b.pdf", {}, {}, {}, "T", {}, "1990", false, "crossref"}},
         "b.pdf"},
        {"accepted beats undecided",
         {{1, "a.pdf", {}, {}, {}, "T", {}, "2024"}, {2, "b.pdf", {}, {}, {}, "T", {}, "1990", true}},
         "b.pdf"},
        {"of two accepted the later year",
         {{1, "a.pdf", {}, {}, {}, "T", {}, "2019", true}, {2, "b.pdf", {}, {}, {}, "T", {}, "2020", true}},
         "b.pdf"},
        {"a leading plus reads as the number",
         {{1, "a.pdf", {}, {}, {}, "T", {}, "2019"}, {2, "b.pdf", {}, {}, {}, "T", {}, "+2020"}},
         "b.pdf"},
        {"trailing letters lose to a readable year",
         {{1, "a.pdf", {}, {}, {}, "T", {}, "2021a"}, {2, "b.pdf", {}, {}, {}, "T", {}, "-5"}},
         "b.pdf"},
        {"an empty year loses to a readable one",
         {{1, "a.pdf", {}, {}, {}, "T", {}, ""}, {2, "b.pdf", {}, {}, {}, "T", {}, "1"}},
         "b.pdf"},
        {"no year loses to a readable one", {{1, "a.pdf"}, {2, "b.pdf", {}, {}, {}, {}, {}, "1999"}}, "b.pdf"},
        {"equal rank and year: the first path",
         {{1, "b.pdf", {}, {}, {}, {}, {}, "1999"}, {2, "B.pdf", {}, {}, {}, {}, {}, "1999"}},
         "B.pdf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The batch is not replaced here, so documents pile up across cases; bestCopy is only ever
        // given the documents of the current case.
        idBase += 100;
        DuplicateGrouping::Documents documents;
        for (const Copy& copy : c.copies)
            documents.push_back(add(copy));
        EXPECT_EQ(DuplicateGrouping::bestCopy(documents)->relativePath(), c.best);
    }
    // An empty list yields nullptr rather than a document.
    EXPECT_EQ(DuplicateGrouping::bestCopy({}), nullptr);
}

TEST_F(DuplicateGroupsTest, ResolvingOneGroupKeepsThePickAndDismissesTheRest)
{
    auto a = add({1, "a.pdf", kSame, {}, {}, {}, {}, "2020"});
    auto b = add({2, "b.pdf", kSame, {}, {}, {}, {}, "2021"});
    auto c = add({3, "c.pdf", {}, "10.1/x"});
    auto d = add({4, "d.pdf", {}, "10.1/x"});
    batch.context().save();
    DuplicateGroupsSheetModel model(batch.batch, batch.context());
    std::vector<DuplicateGroupModel> found = model.groups();
    ASSERT_EQ(found.size(), 2u);
    // a.pdf and b.pdf share a hash; with no pick, the model keeps b.pdf because 2021 is the later
    // year.
    EXPECT_EQ(model.keptDocumentID(found[0]), b->id()) << "the newer copy";
    model.keep(found[0].id, a->id());
    EXPECT_EQ(model.keptDocumentID(found[0]), a->id());
    EXPECT_EQ(model.keptDocumentID(found[1]), c->id()) << "a pick changes only its own group";

    // Only the first group is resolved: b.pdf is dismissed, a.pdf and the DOI group stay as they
    // were, and one group is left.
    model.resolveGroup(found[0]);
    EXPECT_EQ(model.resolvedSummary(), "Dismissed 1 duplicate");
    EXPECT_EQ(storedFlags(*a), kUntouched);
    EXPECT_EQ(storedFlags(*b), kDismissed);
    EXPECT_EQ(storedFlags(*c), kUntouched);
    EXPECT_EQ(model.groups().size(), 1u);
}

TEST_F(DuplicateGroupsTest, ResolvingAllGroupsKeepsPicksAndOtherwiseTheBestCopies)
{
    add({1, "a1.pdf", "1"});
    auto a2 = add({2, "a2.pdf", "1", {}, {}, {}, {}, "2000"});
    auto b1 = add({3, "b1.pdf", "2"});
    add({4, "b2.pdf", "2"});
    add({5, "c1.pdf", "3"});
    add({6, "c2.pdf", "3"});
    add({7, "c3.pdf", "3"});
    add({8, "single.pdf", "4"});
    batch.context().save();
    DuplicateGroupsSheetModel model(batch.batch, batch.context());
    const std::vector<DuplicateGroupModel> found = model.groups();
    ASSERT_EQ(found.size(), 3u);
    // Hashes "1" to "3" form groups of 2, 2 and 3 members, while "4" has a single member and forms
    // none; duplicates are the members beyond one per group: 1 + 1 + 2 = 4.
    EXPECT_EQ(DuplicateGroupsSheetModel::duplicateCount(found), 4);
    EXPECT_EQ(DuplicateGroupsSheetModel::resolveAllHelp(4),
              "Keep the best copy in every group (verified first, then accepted, then newest) and dismiss the other "
              "4 documents");
    // found[1] is the hash "2" group (its smallest id is 3, against 5 for hash "3"); documentID(4)
    // is b2.pdf, so b2.pdf is kept in place of b1.pdf.
    model.keep(found[1].id, documentID(4));

    model.resolveAllGroups();
    EXPECT_EQ(model.resolvedSummary(), "Dismissed 4 duplicates across 3 groups");
    EXPECT_TRUE(model.groups().empty());
    // A fresh context reads what the store holds, not what this test's context still has in
    // memory. The expected survivors are a2.pdf (the only year), b2.pdf (the pick), c1.pdf (the
    // first path at equal rank) and single.pdf.
    const auto fresh = batch.store.freshContext();
    std::vector<QString> kept;
    for (const auto& document : fresh->fetchAll<DocumentEntity>())
        if (!document->excludedFromLibrary())
            kept.push_back(document->relativePath());
    std::ranges::sort(kept);
    EXPECT_EQ(kept, (std::vector<QString>{"a2.pdf", "b2.pdf", "c1.pdf", "single.pdf"}));
    EXPECT_EQ(storedFlags(*a2), kUntouched);
    EXPECT_EQ(storedFlags(*b1), kDismissed);
}

TEST_F(DuplicateGroupsTest, APickNoLongerAMemberKeepsTheBestCopyInstead)
{
    auto a = add({1, "a.pdf", kSame, {}, {}, {}, {}, "2020"});
    auto b = add({2, "b.pdf", kSame, {}, {}, {}, {}, "2019"});
    auto c = add({3, "c.pdf", {}, "10.1/x"});
    batch.context().save();
    DuplicateGroupsSheetModel model(batch.batch, batch.context());
    const QString id = model.groups().at(0).id;
    // The pick names c.pdf, which belongs to the DOI group; keptDocumentID ignores it and falls
    // back to a.pdf, the copy with the later year.
    model.keep(id, c->id());
    // The pick came from a group that has since changed: it names a document outside this one.
    const DuplicateGroupModel group = model.groups().at(0);
    ASSERT_EQ(group.id, id);
    EXPECT_EQ(model.keptDocumentID(group), a->id());
    model.resolveGroup(group);
    EXPECT_EQ(storedFlags(*a), kUntouched);
    EXPECT_EQ(storedFlags(*b), kDismissed);
}

TEST_F(DuplicateGroupsTest, CountedTexts)
{
    EXPECT_EQ(DuplicateGroupsSheetModel::groupCountLine(1),
              "1 group \u2014 pick which copy to keep; the rest are dismissed");
    EXPECT_EQ(DuplicateGroupsSheetModel::groupCountLine(2),
              "2 groups \u2014 pick which copy to keep; the rest are dismissed");
    EXPECT_TRUE(DuplicateGroupsSheetModel::resolveAllHelp(1).endsWith("dismiss the other 1 document"));
    // The title counts the others as members minus one: 1001 members dismiss 1000 others.
    EXPECT_EQ(DuplicateGroupsSheetModel::resolveGroupTitle(2), "Keep Selected, Dismiss 1 Other");
    EXPECT_EQ(DuplicateGroupsSheetModel::resolveGroupTitle(3), "Keep Selected, Dismiss 2 Others");
    EXPECT_EQ(DuplicateGroupsSheetModel::resolveGroupTitle(1001), "Keep Selected, Dismiss 1000 Others");
    EXPECT_EQ(DuplicateGroupsSheetModel::dismissedDuplicates(0), "Dismissed 0 duplicates");
    EXPECT_EQ(DuplicateGroupsSheetModel::dismissedDuplicatesAcrossGroups(1, 1), "Dismissed 1 duplicate across 1 group");
    EXPECT_EQ(DuplicateGroupsSheetModel::dismissedDuplicatesAcrossGroups(2, 1),
              "Dismissed 2 duplicates across 1 group");
}

class DuplicateGroupsSheetTest : public DuplicateGroupsTest {
protected:
    // Saves before the sheet is built so that the sheet reads the documents just added; waiting
    // for exposure ensures that the visibility checks see a shown window.
    DuplicateGroupsSheet& open()
    {
        batch.context().save();
        sheet =
            std::make_unique<DuplicateGroupsSheet>(batch.batch, batch.context(), batch.store.store().changeNotifier());
        sheet->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(sheet.get()));
        return *sheet;
    }

    // Finds a widget by object name, which is how every sheet test reaches the controls; this
    // yields nullptr when the sheet has none by that name.
    template <class Widget>
    Widget* child(const char* name) const
    {
        return sheet->findChild<Widget*>(QString::fromLatin1(name));
    }

    template <class Widget>
    QList<Widget*> children(const char* name) const
    {
        return sheet->findChildren<Widget*>(QString::fromLatin1(name));
    }

    // Runs pending events so that work queued by a click or a signal has finished before the test
    // reads the widgets or the store.
    static void settle() { QCoreApplication::processEvents(); }

    std::unique_ptr<DuplicateGroupsSheet> sheet;
};

TEST_F(DuplicateGroupsSheetTest, WithoutGroupsTheSheetShowsTheEmptyViewOnly)
{
    add({1, "a.pdf", kSame});
    // With its twin excluded, a.pdf has no partner left, so the sheet shows only the empty view
    // and hides the count, the resolve-all button and the summary.
    add({2, "b.pdf", kSame, {}, {}, {}, {}, {}, false, {}, true});
    open();
    EXPECT_NE(child<QWidget>("noDuplicatesLeft"), nullptr);
    EXPECT_FALSE(child<QLabel>("groupCount")->isVisible());
    EXPECT_FALSE(child<QPushButton>("resolveAllGroups")->isVisible());
    EXPECT_FALSE(child<SymbolLabel>("resolvedSummary")->isVisible());
    EXPECT_TRUE(children<QWidget>("group").isEmpty());
}

TEST_F(DuplicateGroupsSheetTest, SectionsShowTheirMembersAndResolvingFollowsThePick)
{
    add({1, "x/a.pdf", {}, "10.1/x", {}, "Alpha", {}, "2020", true});
    // b.pdf is linked to a.pdf by DOI and to c.pdf by ISBN, so one group holds all three; its
    // title contains markup to show that titles are shown as plain text.
    auto b = add({2, "y/b.pdf", {}, "10.1/X", "9780262033848", "<b>Beta</b>", {}, {}, false, "crossref"});
    add({3, "z/c.pdf", {}, {}, "9780262033848"});
    open();
    EXPECT_EQ(child<QLabel>("groupCount")->text(), "1 group \u2014 pick which copy to keep; the rest are dismissed");
    auto* resolveAll = child<QPushButton>("resolveAllGroups");
    EXPECT_TRUE(resolveAll->isVisible());
    EXPECT_TRUE(resolveAll->toolTip().endsWith("dismiss the other 2 documents"));
    EXPECT_EQ(child<QLabel>("groupHeader")->text(), "3 copies \u2014 same DOI");
    auto* resolve = child<QPushButton>("resolveGroup");
    EXPECT_EQ(resolve->text(), "Keep Selected, Dismiss 2 Others");

    const QList<QLabel*> titles = children<QLabel>("memberTitle");
    ASSERT_EQ(titles.size(), 3);
    EXPECT_EQ(titles[1]->text(), b->displayTitle());
    EXPECT_EQ(titles[1]->textFormat(), Qt::PlainText);
    // Only a.pdf (accepted) and b.pdf (verified) get a badge; the undecided c.pdf has none.
    const QList<SymbolLabel*> badges = children<SymbolLabel>("badge");
    ASSERT_EQ(badges.size(), 2);
    EXPECT_EQ(badges[0]->text(), "accepted");
    EXPECT_EQ(badges[1]->text(), "verified");

    auto* keep = child<QComboBox>("keep");
    ASSERT_EQ(keep->count(), 3);
    // The choices show file names without their folders.
    EXPECT_EQ(keep->itemText(0), "a.pdf");
    EXPECT_EQ(keep->currentText(), "b.pdf") << "the verified copy";
    keep->setCurrentIndex(2);
    // In Qt, setCurrentIndex does not emit activated, so the signal is emitted by hand to act as
    // the user's pick.
    emit keep->activated(2);
    settle();
    EXPECT_EQ(child<QComboBox>("keep")->currentText(), "c.pdf");

    // The pick is c.pdf, so a.pdf and b.pdf are the two dismissed; the sheet stays open and
    // switches to its empty view.
    child<QPushButton>("resolveGroup")->click();
    settle();
    EXPECT_EQ(child<SymbolLabel>("resolvedSummary")->text(), "Dismissed 2 duplicates");
    EXPECT_TRUE(child<SymbolLabel>("resolvedSummary")->isVisible());
    EXPECT_NE(child<QWidget>("noDuplicatesLeft"), nullptr);
    EXPECT_FALSE(child<QPushButton>("resolveAllGroups")->isVisible());
    EXPECT_EQ(storedFlags(*b), kDismissed);
    EXPECT_TRUE(sheet->isVisible()) << "resolving never closes the sheet";
}

TEST_F(DuplicateGroupsSheetTest, AFailedSaveShowsTheAlertAndKeepsTheLastSummary)
{
    add({1, "a.pdf", "1"});
    add({2, "b.pdf", "1"});
    add({3, "c.pdf", "2"});
    add({4, "d.pdf", "2"});
    open();
    children<QPushButton>("resolveGroup").front()->click();
    settle();
    EXPECT_EQ(child<SymbolLabel>("resolvedSummary")->text(), "Dismissed 1 duplicate");

    // From here on, saves fail; resolving all groups must raise the alert and leave the summary of
    // the last successful resolve.
    batch.store.refuseWrites(true);
    child<QPushButton>("resolveAllGroups")->click();
    settle();
    auto* alert = sheet->findChild<QMessageBox*>(QStringLiteral("couldNotComplete"));
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->windowTitle(), "Couldn\u2019t Complete");
    EXPECT_TRUE(alert->text().startsWith("Quillbrae couldn't save its data store"));
    EXPECT_EQ(child<SymbolLabel>("resolvedSummary")->text(), "Dismissed 1 duplicate");
    alert->button(QMessageBox::Ok)->click();
    settle();
    EXPECT_FALSE(sheet->model().errorMessage().has_value());
    // After the failed save, the dismissal is undone, so the one group still unresolved is shown
    // again.
    EXPECT_EQ(children<QWidget>("group").size(), 1) << "the store took the dismissal back";
}

TEST_F(DuplicateGroupsSheetTest, EscapeAndDoneCloseTheSheet)
{
    open();
    // Escape and the done button each hide the sheet; show is called again between them so that
    // the second path is tested on a visible sheet.
    QTest::keyClick(sheet.get(), Qt::Key_Escape);
    EXPECT_FALSE(sheet->isVisible());
    sheet->show();
    child<QPushButton>("done")->click();
    EXPECT_FALSE(sheet->isVisible());
}

} // namespace
} // namespace quillbrae
