/*
 * Tests the review editor end to end against a temporary store. The fixture saves one document
 * that needs review and opens a fresh editor over it for each check. Tests drive the editor with
 * real key presses and button clicks, then read the store through a separate context to see what
 * was actually written. They cover typed edits, Escape, a refused save and its retry, each
 * decision, the proposed-name section, the badge texts, keyboard reach, and the disabled colours
 * of a toned button.
 */
#include "Resolution/ReviewEditorView.h"
#include "Resolution/SheetStyle.h"

#include "Foundation/DocumentEntity.h"
#include "Resolution/DocumentDecisionBadge.h"
#include "Store/StoreContext.h"

#include "QStringPrinting.h"
#include "TemporaryAppStore.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTextDocumentFragment>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>

namespace quillbrae {
namespace {

// Tests compare against this stored title to tell a kept edit from a rolled-back one.
const QString kStoredTitle = QStringLiteral("Notes on the Cutting of Quills");

class ReviewEditorTest : public ::testing::Test {
protected:
    // The shown window is the editor's parent, because a window-modal dialog needs a visible
    // parent. The document starts with title, author, DOI, container and source but no year, and
    // it needs review. Saving it gives the store a baseline and leaves the context with no pending
    // changes.
    ReviewEditorTest()
    {
        window.resize(900, 700);
        window.show();
        document = std::make_shared<DocumentEntity>("papers/1843/quills.pdf", "com.adobe.pdf", "pdf", 1000,
                                                    QString(64, 'a'), 0);
        document->setExtractedTitle(kStoredTitle);
        document->setExtractedAuthor(QStringLiteral("Lovelace, Ada"));
        document->setExtractedDOI(QStringLiteral("10.1000/old"));
        document->setExtractedContainer(QStringLiteral("Quarterly of Quills"));
        document->setEnrichmentSource(QStringLiteral("foundation-models"));
        document->setNeedsReview(true);
        context().insert(document);
        context().save();
    }

    ReviewEditorView& open()
    {
        // Assigning a new editor destroys the previous one, so each call opens a fresh editor over
        // the current state of the document.
        editor = std::make_unique<ReviewEditorView>(document, context(), &window);
        editor->open();
        // The waits make sure the editor is exposed and active, so the key events that follow
        // reach the focused widget.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
        editor->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(editor.get()));
        return *editor;
    }

    StoreContext& context() { return store.context(); }

    // The document as another window reads it from the store.
    std::shared_ptr<DocumentEntity> stored()
    {
        // The fresh context is kept in a member so that it stays alive after returning its first
        // entity, the only document in the store.
        fresh = store.freshContext();
        return fresh->fetchAll<DocumentEntity>().front();
    }

    QWidget* field(const char* name) const
    {
        for (QWidget* widget : editor->findChildren<QWidget*>())
            if (widget->accessibleName() == QString::fromLatin1(name)
                && (qobject_cast<QLineEdit*>(widget) || qobject_cast<QTextEdit*>(widget)))
                return widget;
        ADD_FAILURE() << "no field " << name;
        return nullptr;
    }

    static QString shown(const QWidget* field)
    {
        if (const auto* line = qobject_cast<const QLineEdit*>(field))
            return line->text();
        // Any field that is not a QLineEdit is one of the wrapping fields. Those are QTextEdit
        // subclasses, as their textChanged connection shows.
        return qobject_cast<const QTextEdit*>(field)->toPlainText();
    }

    // Replaces the field's text as a user would: select all, then type (nothing: delete).
    static void type(QWidget* field, const QString& text)
    {
        field->setFocus();
        // Ctrl+A selects everything, so typing replaces the old text; for the empty text,
        // Backspace deletes the selection.
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        if (text.isEmpty())
            QTest::keyClick(field, Qt::Key_Backspace);
        else
            QTest::keyClicks(field, text);
    }

    QPushButton* button(const char* name) const { return editor->findChild<QPushButton*>(QString::fromLatin1(name)); }
    QLabel* label(const QString& accessibleName) const
    {
        const auto labels = editor->findChildren<QLabel*>();
        const auto found = std::ranges::find_if(
            labels, [&](const QLabel* label) { return label->accessibleName() == accessibleName; });
        return found == labels.end() ? nullptr : *found;
    }
    QString proposedName() const
    {
        const auto labels = editor->findChildren<QLabel*>();
        // The proposed-name label is matched by its prefix, because the rest of its accessible
        // name changes with every edit.
        const auto found = std::ranges::find_if(labels, [](const QLabel* label) {
            return label->accessibleName().startsWith(QStringLiteral("Proposed name: "));
        });
        return found == labels.end() ? QString() : (*found)->text();
    }
    QString badge() const { return editor->findChild<DocumentDecisionBadge*>()->accessibleName(); }
    // Found by object name; this becomes null once the self-deleting box has been destroyed.
    QMessageBox* alert() const { return editor->findChild<QMessageBox*>(QStringLiteral("couldNotSave")); }

    static void press(Qt::Key key)
    {
        // Keys go to whatever actually holds focus, so these tests check real focus routing. A
        // failed ASSERT here returns only from press, not from the test.
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        QTest::keyClick(QApplication::focusWidget(), key);
    }

    // Members are destroyed in reverse order, so the editor goes before its parent window and the
    // fresh context goes before the store. This means the window never deletes a dialog still
    // owned by the unique_ptr.
    testing::TemporaryAppStore store;
    std::unique_ptr<StoreContext> fresh;
    QWidget window;
    std::shared_ptr<DocumentEntity> document;
    std::unique_ptr<ReviewEditorView> editor;
};

TEST_F(ReviewEditorTest, EditsTypedAndAcceptedWithReturnReachTheStoreAsTyped)
{
    open();
    EXPECT_EQ(shown(field("Title")), kStoredTitle);
    // The fixture stores no year, so the Year field starts out empty.
    EXPECT_EQ(shown(field("Year")), "") << "an absent year shows as the empty text";

    type(field("Title"), QStringLiteral("Quill <b>Feathers</b> in Flight"));
    type(field("Authors"), QString());
    type(field("Year"), QStringLiteral("2020a"));
    type(field("DOI"), QStringLiteral(" 10.1000/NEW "));
    type(field("Journal / Container"), QStringLiteral("   "));
    // With the author cleared, the name is the title followed by the year in parentheses. The
    // markup is typed text, not formatting.
    EXPECT_EQ(proposedName(), "Quill <b>Feathers</b> in Flight (2020a)") << "follows the edits as they are typed";
    const QLabel* name = label(QStringLiteral("Proposed name: Quill <b>Feathers</b> in Flight (2020a)"));
    ASSERT_NE(name, nullptr);
    // A plain-text label shows the typed "<b>" literally instead of rendering it bold.
    EXPECT_EQ(name->textFormat(), Qt::PlainText);

    // Return in the wrapping title field starts no new line: it accepts.
    field("Title")->setFocus();
    // Return is pressed inside the multi-line title field; the dialog's default button takes it.
    press(Qt::Key_Return);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(editor->result(), QDialog::Accepted);

    const auto saved = stored();
    EXPECT_EQ(saved->extractedTitle(), QStringLiteral("Quill <b>Feathers</b> in Flight"));
    EXPECT_EQ(saved->extractedAuthor(), std::nullopt) << "a cleared field is saved as absent";
    EXPECT_EQ(saved->extractedYear(), QStringLiteral("2020a")) << "no validation";
    EXPECT_EQ(saved->extractedDOI(), QStringLiteral(" 10.1000/NEW ")) << "no trimming";
    EXPECT_EQ(saved->extractedContainer(), QStringLiteral("   ")) << "blanks are a value, not absence";
    EXPECT_FALSE(saved->needsReview());
    EXPECT_TRUE(saved->reviewedByUser());
    EXPECT_EQ(saved->decision(), DocumentDecision::accepted);
    // A successful decision leaves nothing pending: the edits and the decision were written in one
    // save.
    EXPECT_FALSE(context().hasChanges());
}

TEST_F(ReviewEditorTest, EscapeClosesWithoutWritingAndLeavesTheEditsInTheDocument)
{
    open();
    type(field("Year"), QStringLiteral("1999"));
    type(field("Title"), QString());
    // Escape rejects the dialog, so the store keeps the fixture's values while the in-memory
    // document keeps the edits.
    press(Qt::Key_Escape);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(editor->result(), QDialog::Rejected);

    const auto saved = stored();
    EXPECT_EQ(saved->extractedYear(), std::nullopt);
    EXPECT_EQ(saved->extractedTitle(), kStoredTitle);
    EXPECT_TRUE(saved->needsReview());
    EXPECT_FALSE(saved->reviewedByUser());
    EXPECT_EQ(document->extractedYear(), QStringLiteral("1999")) << "the edits stay, for the context's next save";
    EXPECT_EQ(document->extractedTitle(), std::nullopt);
    EXPECT_TRUE(context().hasChanges());
}

TEST_F(ReviewEditorTest, AFailedSaveRollsBackTellsTheUserAndKeepsTheEditorOpen)
{
    // Each decision is paired with a different key for closing the alert, so both OK (Return) and
    // Escape are covered.
    const std::pair<const char*, Qt::Key> attempts[] = {{"accept", Qt::Key_Escape}, {"notACitation", Qt::Key_Return}};
    for (const auto& [decision, closingKey] : attempts) {
        SCOPED_TRACE(decision);
        open();
        type(field("Title"), QStringLiteral("Typed before the failure"));
        // Writes are refused only for the first click, so the retry further down succeeds.
        store.refuseWrites(true);
        button(decision)->click();
        store.refuseWrites(false);

        ASSERT_NE(alert(), nullptr);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(alert()));
        EXPECT_EQ(alert()->text(), "Could Not Save");
        // The informative text is escaped HTML; converting it back gives the plain description for
        // comparison.
        EXPECT_EQ(QTextDocumentFragment::fromHtml(alert()->informativeText()).toPlainText(),
                  "Quillbrae couldn't save its data store.");
        EXPECT_TRUE(editor->isVisible());

        // Nothing of the attempt stays pending: the form shows what is stored.
        EXPECT_FALSE(context().hasChanges());
        EXPECT_EQ(document->extractedTitle(), kStoredTitle);
        EXPECT_EQ(shown(field("Title")), kStoredTitle);
        EXPECT_TRUE(document->needsReview());
        EXPECT_FALSE(document->reviewedByUser());
        EXPECT_FALSE(document->excludedFromLibrary());
        EXPECT_EQ(badge(), "Needs review");
        EXPECT_EQ(stored()->extractedTitle(), kStoredTitle);

        // OK (Return) or Escape closes the alert only; then the decision can be tried again.
        QTest::keyClick(alert(), closingKey);
        // qWait(0) processes events, including the alert's deferred deletion, so alert() then
        // finds nothing.
        QTest::qWait(0);
        EXPECT_EQ(alert(), nullptr);
        EXPECT_TRUE(editor->isVisible());
        // The edit was rolled back, so the retry saves the decision on the stored values and
        // closes the editor.
        button(decision)->click();
        EXPECT_FALSE(editor->isVisible());
        EXPECT_EQ(alert(), nullptr);
        EXPECT_FALSE(stored()->needsReview());

        // Restores the unreviewed baseline and saves it, so the next decision starts from the same
        // stored state.
        document->setNeedsReview(true);
        document->setReviewedByUser(false);
        document->setExcludedFromLibrary(false);
        context().save();
    }
}

TEST_F(ReviewEditorTest, EachDecisionIsSavedAndClosesTheEditor)
{
    struct Case {
        const char* name;
        const char* button;
        std::optional<QString> title;
        bool acceptedBefore;
        bool dismissedBefore;
        DocumentDecision after;
    };
    // Accept on a dismissed document keeps it dismissed. Accept without a title gives
    // notYetAccepted. Not a Citation dismisses even an accepted document.
    const Case cases[] = {
        {"accept", "accept", kStoredTitle, false, false, DocumentDecision::accepted},
        {"accept keeps a dismissed document dismissed", "accept", kStoredTitle, true, true,
         DocumentDecision::dismissed},
        {"accept without a title", "accept", std::nullopt, false, false, DocumentDecision::notYetAccepted},
        {"not a citation on an accepted document", "notACitation", kStoredTitle, true, false,
         DocumentDecision::dismissed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case's starting state is saved before opening, so the editor and stored() both
        // start from it.
        document->setExtractedTitle(c.title);
        document->setNeedsReview(!c.acceptedBefore);
        document->setReviewedByUser(c.acceptedBefore);
        document->setExcludedFromLibrary(c.dismissedBefore);
        context().save();
        open();
        button(c.button)->click();
        EXPECT_FALSE(editor->isVisible());
        EXPECT_EQ(editor->result(), QDialog::Accepted);
        EXPECT_EQ(stored()->decision(), c.after);
        EXPECT_FALSE(stored()->needsReview());
    }
}

TEST_F(ReviewEditorTest, TheProposedNameSectionFollowsTheDocument)
{
    document->setExtractedYear(QStringLiteral("1843"));
    document->setEnrichmentSource(QStringLiteral("crossref"));
    document->setRelativePath(QStringLiteral("a/b/c.pdf"));
    context().save();
    open();
    // With an author and a year the name reads author, dash, title, then the year in parentheses.
    EXPECT_EQ(proposedName(), QStringLiteral("Lovelace, Ada – %1 (1843)").arg(kStoredTitle));
    ASSERT_NE(label(QStringLiteral("Path")), nullptr);
    EXPECT_EQ(label(QStringLiteral("Path"))->text(), "a/b/c.pdf");
    ASSERT_NE(label(QStringLiteral("Source")), nullptr);
    EXPECT_EQ(label(QStringLiteral("Source"))->text(), "Source: crossref");
    EXPECT_TRUE(label(QStringLiteral("Source"))->isVisible());
    EXPECT_EQ(badge(), "Needs review");

    type(field("Title"), QString());
    // With the title cleared, the proposed name falls back to the last part of the relative path.
    EXPECT_EQ(proposedName(), "c.pdf") << "without a title the file name stands in";
    EXPECT_EQ(badge(), "Needs review");
    // The editor is destroyed before the document changes, so the next open reads the document
    // without a source.
    editor.reset();

    document->setEnrichmentSource(std::nullopt);
    open();
    EXPECT_FALSE(label(QStringLiteral("Source"))->isVisible()) << "no source, no source line";
}

TEST_F(ReviewEditorTest, TheBadgeNamesEachDecision)
{
    struct Case {
        std::optional<QString> title;
        bool needsReview;
        bool reviewed;
        bool excluded;
        const char* text;
    };
    // As these cases show, exclusion wins over everything. A blank title with needsReview set
    // still reads "Needs review", and without needsReview it reads "Not yet accepted", as does an
    // unreviewed document.
    const Case cases[] = {
        {kStoredTitle, true, true, true, "Dismissed"},
        {kStoredTitle, true, true, false, "Accepted"},
        {QStringLiteral(" "), true, true, false, "Needs review"},
        {QStringLiteral(" "), false, true, false, "Not yet accepted"},
        {kStoredTitle, false, false, false, "Not yet accepted"},
    };
    // A standalone badge, checked without an editor; its text label must match its accessible
    // name.
    DocumentDecisionBadge shown;
    for (const Case& c : cases) {
        document->setExtractedTitle(c.title);
        document->setNeedsReview(c.needsReview);
        document->setReviewedByUser(c.reviewed);
        document->setExcludedFromLibrary(c.excluded);
        shown.showDecisionOf(*document);
        EXPECT_EQ(shown.accessibleName(), QString::fromLatin1(c.text));
        EXPECT_TRUE(std::ranges::any_of(shown.findChildren<QLabel*>(),
                                        [&](const QLabel* label) { return label->text() == c.text; }));
    }
}

TEST_F(ReviewEditorTest, IsAWindowModalSheetWhoseEveryControlTheKeyboardReachesByName)
{
    open();
    EXPECT_EQ(editor->windowModality(), Qt::WindowModal);
    EXPECT_EQ(editor->windowTitle(), "Review Citation");
    EXPECT_GE(editor->minimumWidth(), 480);
    EXPECT_GE(editor->minimumHeight(), 480);

    std::vector<QWidget*> reached;
    field("Title")->setFocus();
    // Twelve Tab presses are more than the five fields and three buttons, so a full cycle is
    // collected even if other widgets take focus along the way.
    for (int i = 0; i < 12; ++i) {
        reached.push_back(QApplication::focusWidget());
        press(Qt::Key_Tab);
    }
    for (const char* name : {"Title", "Authors", "Year", "DOI", "Journal / Container"})
        EXPECT_NE(std::ranges::find(reached, field(name)), reached.end()) << name;
    for (const char* name : {"accept", "notACitation", "close"})
        EXPECT_NE(std::ranges::find(reached, button(name)), reached.end()) << name;
    // Every widget the keyboard reaches must have an accessible name.
    for (const QWidget* widget : reached)
        EXPECT_FALSE(widget->accessibleName().isEmpty()) << widget->metaObject()->className();

    // Space presses the focused button; Close writes nothing.
    type(field("Year"), QStringLiteral("1844"));
    button("close")->setFocus();
    // Space on the focused Close button rejects the dialog, and the typed year never reaches the
    // store.
    press(Qt::Key_Space);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(editor->result(), QDialog::Rejected);
    EXPECT_EQ(stored()->extractedYear(), std::nullopt);
}

TEST(SheetStyle, AToneLeavesTheDisabledColoursToTheStyle)
{
    // A disabled "Dismiss" must not stay bright red.
    QPushButton toned;
    // The toned button's active text colour is the tone colour. Its disabled colours for each role
    // must equal those of an untoned button.
    applyTone(toned, Tone::destructive);
    const QPalette plain = QPushButton().palette();
    EXPECT_EQ(toned.palette().color(QPalette::Active, QPalette::ButtonText), toneColor(Tone::destructive, plain));
    for (const auto role : {QPalette::ButtonText, QPalette::WindowText, QPalette::Text})
        EXPECT_EQ(toned.palette().color(QPalette::Disabled, role), plain.color(QPalette::Disabled, role));
}

} // namespace
} // namespace quillbrae
