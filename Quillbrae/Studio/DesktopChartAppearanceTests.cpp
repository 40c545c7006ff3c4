/*
 * Runs the appearance against a private session bus with a fake settings portal, checking that
 * either source turns high contrast on and that later announced changes are followed. Each wait
 * blocks on the changed() signal, which fires only when the combined appearance flips.
 */
#include "Studio/DesktopChartAppearance.h"

#include "DesktopPortalTesting.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace quillbrae {
namespace {

using testing::PrivateSessionBus;
using testing::SettingsPortal;

// A busy machine may take a while to start a bus and answer on it.
constexpr int kAnswerMilliseconds = 20000;

// Each case ends with high contrast on, so the first answer that turns it on emits changed().
TEST(DesktopChartAppearance, TakesHighContrastFromTheDesktopsPreference)
{
    const struct {
        const char* name;
        SettingsPortal::Settings settings;
    } cases[] = {
        {"the portal's contrast", {{{"org.freedesktop.appearance", "contrast"}, QVariant::fromValue(1u)}}},
        {"GNOME's high-contrast key beside no contrast preference",
         {{{"org.freedesktop.appearance", "contrast"}, QVariant::fromValue(0u)},
          {{"org.gnome.desktop.a11y.interface", "high-contrast"}, true}}},
        {"GNOME's key alone, on a portal without the contrast setting",
         {{{"org.gnome.desktop.a11y.interface", "high-contrast"}, true}}},
    };
    // A fresh bus and portal per case, so no setting or reply carries over from the one before.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PrivateSessionBus bus;
        ASSERT_TRUE(bus.isRunning());
        SettingsPortal portal(bus, c.settings);
        DesktopChartAppearance desktop(bus.connection("app"));
        QSignalSpy changed(&desktop, &DesktopChartAppearance::changed);
        // The appearance starts with high contrast off, so this waits for the reply that turns it
        // on.
        ASSERT_TRUE(changed.wait(kAnswerMilliseconds));
        EXPECT_TRUE(desktop.appearance().highContrast);
        EXPECT_FALSE(desktop.appearance().differentiateWithoutColor) << "no desktop exposes it";
    }
}

// The portal is read once and then followed: a change announced after the first answer counts.
TEST(DesktopChartAppearance, FollowsTheDesktopWhenItsPreferenceChanges)
{
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.isRunning());
    SettingsPortal portal(bus, {{{"org.gnome.desktop.a11y.interface", "high-contrast"}, true}});
    DesktopChartAppearance desktop(bus.connection("app"));
    QSignalSpy changed(&desktop, &DesktopChartAppearance::changed);
    ASSERT_TRUE(changed.wait(kAnswerMilliseconds));
    EXPECT_TRUE(desktop.appearance().highContrast);

    // Now off: the portal was given no contrast setting, so the GNOME key was the only source
    // asking.
    portal.change("org.gnome.desktop.a11y.interface", "high-contrast", false);
    ASSERT_TRUE(changed.wait(kAnswerMilliseconds));
    EXPECT_FALSE(desktop.appearance().highContrast);

    // The contrast setting was absent at first, yet announcing it as 1 still turns high contrast
    // back on.
    portal.change("org.freedesktop.appearance", "contrast", QVariant::fromValue(1u));
    ASSERT_TRUE(changed.wait(kAnswerMilliseconds));
    EXPECT_TRUE(desktop.appearance().highContrast);
}

} // namespace
} // namespace quillbrae
