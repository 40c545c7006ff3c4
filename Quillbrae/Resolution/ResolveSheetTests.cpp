/*
 * Checks the resolve sheet through its widgets, as a user and a screen reader meet them: window
 * title and labels, the enabled state of Resolve, each stage row's accessible description, and
 * what Return, Escape, Space and Tab do. The fixture opens each sheet over a shown parent window
 * and waits until it is exposed and active, so key presses reach it. A callback counts resolves
 * and records whether the sheet was still visible when it ran. Tests with several cases build one
 * sheet per case and reset it before the next.
 */
#include "Resolution/ResolveSheet.h"

#include "QStringPrinting.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace quillbrae {
namespace {

using Readiness = ResolutionPipeline::StageReadiness;

// The reason several cases give for stages that need the network.
const QString kOffline = QStringLiteral("Online lookups are off in Settings");
// Must match the model's notice text word for word; it is compared with the notice row's
// accessible name.
const QString kSends = QStringLiteral(
    "The steps that use a model send each unresolved file's name, the citation details already read, and up to "
    "about 6,000 characters of its text. Nothing else leaves this computer.");
const QString kChooseProvider =
    QStringLiteral("Choose a local, direct, or hosted provider in Settings before resolving the remaining documents.");

// A stage that will run carries no reason.
Readiness enabled(const char* id, const char* name)
{
    return {QString::fromLatin1(id), QString::fromLatin1(name), true, std::nullopt};
}

Readiness disabled(const char* id, const char* name, const QString& whyNot)
{
    return {QString::fromLatin1(id), QString::fromLatin1(name), false, whyNot};
}

// Shared by cases where the on-device stage is unavailable; it never makes Resolve available
// either way.
const Readiness kOnDeviceUnsupported =
    disabled("on-device", "On this computer", QStringLiteral("The on-device model is not supported on this computer"));
const Readiness kCatalogs = enabled("catalogs", "Scholarly catalogs");

// The sheet shown over a window of its own, as the batch screen shows it.
class ResolveSheetTest : public ::testing::Test {
protected:
    // Each call replaces any earlier sheet, so a loop can show a new one per case; the count
    // defaults to 3.
    ResolveSheet& show(std::vector<Readiness> stages, std::int64_t reviewCount = 3)
    {
        window.resize(800, 600);
        window.show();
        sheet = std::make_unique<ResolveSheet>(
            std::move(stages), reviewCount,
            [this] {
                // Counts calls and captures visibility at the moment of the callback, which is how
                // the tests tell that accept() ran first.
                ++resolveCalls;
                sheetVisibleOnResolve = sheet->isVisible();
            },
            &window);
        // open() shows the sheet window-modal over the parent without blocking, so the test can go
        // on sending keys.
        sheet->open();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(sheet.get()));
        sheet->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(sheet.get()));
        return *sheet;
    }

    // Buttons are found by the object names the sheet gives them; an unknown name yields null.
    QPushButton* button(const char* name) const { return sheet->findChild<QPushButton*>(QString::fromLatin1(name)); }
    QString noticeText() const { return sheet->findChild<QWidget*>(QStringLiteral("notice"))->accessibleName(); }

    // Keys go where the user's keys go: to the widget with the focus, and on up from there.
    void press(Qt::Key key)
    {
        // Falls back to the sheet itself when nothing has focus.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : sheet.get();
        QTest::keyClick(target, key);
    }

    QWidget window;
    std::unique_ptr<ResolveSheet> sheet;
    int resolveCalls = 0;
    // Starts true, so a test that expects false fails if the callback never ran.
    bool sheetVisibleOnResolve = true;
};

TEST_F(ResolveSheetTest, TheTitleCountsTheDocumentsInTheSingularOnlyForOne)
{
    const std::pair<std::int64_t, const char*> cases[] = {{0, "Resolve 0 documents"},
                                                          {1, "Resolve 1 document"},
                                                          {2, "Resolve 2 documents"},
                                                          {12345, "Resolve 12345 documents"}};
    for (const auto& [count, title] : cases) {
        // The model on its own and the shown sheet must agree: the window title and a label carry
        // the same text.
        EXPECT_EQ(ResolveSheetModel({}, count).title(), QString::fromLatin1(title));
        show({}, count);
        EXPECT_EQ(sheet->windowTitle(), QString::fromLatin1(title));
        const auto labels = sheet->findChildren<QLabel*>();
        // Any label of the sheet may hold the title; its place in the layout is not checked.
        EXPECT_TRUE(std::ranges::any_of(labels, [&](const QLabel* label) { return label->text() == title; }));
        sheet.reset();
    }
}

TEST_F(ResolveSheetTest, ResolveIsEnabledOnlyWhileAModelStageIsReady)
{
    struct Case {
        const char* name;
        std::vector<Readiness> stages;
        bool canResolve;
    };
    // Covers the ways readiness can go: private stages only, the placeholder resolver, direct and
    // hosted providers with and without their preconditions, no stages, and ids that only resemble
    // model ids.
    const Case cases[] = {
        {"online lookups off",
         {enabled("on-device", "On this computer"), disabled("catalogs", "Scholarly catalogs", kOffline),
          disabled("corvane", "Quillbrae hosted", kOffline)},
         false},
        {"no provider chosen, the private stages ready",
         {enabled("on-device", "On this computer"), kCatalogs,
          disabled("resolver", "Model resolver",
                   QStringLiteral("Choose a local, direct, or hosted provider in Settings"))},
         false},
        {"the placeholder counts even less when it claims to run",
         {kOnDeviceUnsupported, kCatalogs, enabled("resolver", "Model resolver")},
         false},
        {"only the hosted gateway ready",
         {kOnDeviceUnsupported, disabled("catalogs", "Scholarly catalogs", kOffline),
          enabled("corvane", "Quillbrae hosted")},
         true},
        {"a direct provider ready",
         {kOnDeviceUnsupported, kCatalogs, enabled("direct-anthropic", "Anthropic (m)")},
         true},
        {"a direct provider without its key",
         {kOnDeviceUnsupported, kCatalogs,
          disabled("direct-openAI", "OpenAI (gpt)", QStringLiteral("No key stored for OpenAI"))},
         false},
        {"the gateway's allowance used up",
         {kOnDeviceUnsupported, kCatalogs,
          disabled(
              "corvane", "Quillbrae hosted",
              QStringLiteral("You've used today's 100 free lookups — add a hosted-service key in Settings for more"))},
         false},
        {"no stages at all", {}, false},
        {"an id that only resembles a model stage",
         {enabled("corvane-local", "Lookalike"), enabled("direct", "Lookalike")},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The model is checked alone first, then the sheet built from the same stages must show
        // the same readiness and the matching notice.
        const ResolveSheetModel model(c.stages, 3);
        EXPECT_EQ(model.isModelStageReady(), c.canResolve);
        show(c.stages);
        EXPECT_EQ(button("resolve")->isEnabled(), c.canResolve);
        // Cancel stays usable in every case.
        EXPECT_TRUE(button("cancel")->isEnabled());
        EXPECT_EQ(noticeText(), c.canResolve ? kSends : kChooseProvider);
        sheet.reset();
    }
}

TEST_F(ResolveSheetTest, EveryStageHasARowWithItsReasonAsPlainText)
{
    // The third stage's name contains markup, which must be shown as literal text.
    show({kOnDeviceUnsupported, disabled("catalogs", "Scholarly catalogs", kOffline),
          enabled("direct-openAICompatible", "OpenAI-compatible server (<b>llama</b> at localhost)")});

    const std::pair<const char*, const char*> rows[] = {
        {"stage-on-device", "The on-device model is not supported on this computer"},
        {"stage-catalogs", "Online lookups are off in Settings"},
        {"stage-direct-openAICompatible", "Will run"}};
    for (const auto& [name, description] : rows) {
        const auto* row = sheet->findChild<QWidget*>(QString::fromLatin1(name));
        ASSERT_NE(row, nullptr) << name;
        // Disabled rows describe their reason; the enabled row reads "Will run".
        EXPECT_EQ(row->accessibleDescription(), QString::fromUtf8(description)) << name;
    }
    const auto* modelRow = sheet->findChild<QWidget*>(QStringLiteral("stage-direct-openAICompatible"));
    const auto labels = modelRow->findChildren<QLabel*>();
    const auto named = std::ranges::find_if(labels, [](const QLabel* label) {
        return label->text() == QStringLiteral("OpenAI-compatible server (<b>llama</b> at localhost)");
    });
    ASSERT_NE(named, labels.end());
    // A rich-text label would render the bold tags instead of showing them.
    EXPECT_EQ((*named)->textFormat(), Qt::PlainText);
    EXPECT_EQ(labels.size(), 2) << "the symbol and the name; an enabled stage without a reason has no reason line";

    const auto* offline = sheet->findChild<QWidget*>(QStringLiteral("stage-catalogs"));
    EXPECT_TRUE(std::ranges::any_of(offline->findChildren<QLabel*>(),
                                    [](const QLabel* label) { return label->text() == kOffline; }));
}

TEST_F(ResolveSheetTest, ReturnResolvesOnlyWhileEnabledAndTheSheetIsClosedFirst)
{
    // With no model stage ready, Return on the disabled Resolve leaves the sheet open and calls
    // nothing.
    show({kCatalogs, disabled("resolver", "Model resolver", QStringLiteral("Choose a provider"))});
    press(Qt::Key_Return);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(resolveCalls, 0);
    sheet.reset();

    show({kCatalogs, enabled("corvane", "Quillbrae hosted")});
    // Focus on Cancel checks that Cancel cannot take Return away from Resolve.
    button("cancel")->setFocus();
    press(Qt::Key_Return);
    EXPECT_EQ(resolveCalls, 1) << "Return means Resolve, also with the focus on Cancel";
    EXPECT_FALSE(sheetVisibleOnResolve);
    EXPECT_EQ(sheet->result(), QDialog::Accepted);
}

TEST_F(ResolveSheetTest, EscapeAndCancelCloseWithoutResolving)
{
    // Runs with Resolve both disabled and enabled, since Escape and Cancel must behave the same
    // either way.
    for (const bool ready : {false, true}) {
        SCOPED_TRACE(ready);
        const std::vector<Readiness> stages{ready ? enabled("corvane", "Quillbrae hosted")
                                                  : disabled("corvane", "Quillbrae hosted", kOffline)};
        show(stages);
        press(Qt::Key_Escape);
        EXPECT_FALSE(sheet->isVisible());
        EXPECT_EQ(sheet->result(), QDialog::Rejected);

        show(stages);
        button("cancel")->setFocus();
        // Space presses the focused Cancel, which rejects.
        press(Qt::Key_Space);
        EXPECT_FALSE(sheet->isVisible());
        // resolveCalls accumulates over both passes and both closings, so zero here means none of
        // them resolved.
        EXPECT_EQ(resolveCalls, 0);
    }
}

TEST_F(ResolveSheetTest, IsAWindowModalSheetWhoseButtonsTheKeyboardReaches)
{
    show({enabled("corvane", "Quillbrae hosted")});
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    // The sheet's fixed width.
    EXPECT_EQ(sheet->width(), 460);
    EXPECT_EQ(button("cancel")->accessibleName(), "Cancel");
    EXPECT_EQ(button("resolve")->accessibleName(), "Resolve");

    // Tab walks the buttons; Space on the focused Resolve resolves.
    QWidget* start = QApplication::focusWidget();
    ASSERT_NE(start, nullptr);
    std::vector<QWidget*> reached;
    // Four Tabs are enough to pass both buttons from wherever focus starts; the order they are
    // reached in is not checked.
    for (int i = 0; i < 4; ++i) {
        press(Qt::Key_Tab);
        reached.push_back(QApplication::focusWidget());
    }
    EXPECT_NE(std::ranges::find(reached, button("cancel")), reached.end());
    EXPECT_NE(std::ranges::find(reached, button("resolve")), reached.end());
    button("resolve")->setFocus();
    press(Qt::Key_Space);
    EXPECT_EQ(resolveCalls, 1);
}

} // namespace
} // namespace quillbrae
