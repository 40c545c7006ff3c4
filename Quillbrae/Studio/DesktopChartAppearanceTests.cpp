#include "Studio/DesktopChartAppearance.h"

#include "DesktopPortalTesting.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace quillbrae {
namespace {

using testing::PrivateSessionBus;
using testing::SettingsPortal;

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
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PrivateSessionBus bus;
        ASSERT_TRUE(bus.isRunning());
        SettingsPortal portal(bus, c.settings);
        DesktopChartAppearance desktop(bus.connection("app"));
        QSignalSpy changed(&desktop, &DesktopChartAppearance::changed);
        ASSERT_TRUE(changed.wait());
        EXPECT_TRUE(desktop.appearance().highContrast);
        EXPECT_FALSE(desktop.appearance().differentiateWithoutColor) << "no desktop exposes it";
    }
}

TEST(DesktopChartAppearance, FollowsTheDesktopWhenItsPreferenceChanges)
{
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.isRunning());
    SettingsPortal portal(bus, {{{"org.gnome.desktop.a11y.interface", "high-contrast"}, false}});
    DesktopChartAppearance desktop(bus.connection("app"));
    QSignalSpy changed(&desktop, &DesktopChartAppearance::changed);

    portal.change("org.freedesktop.appearance", "contrast", QVariant::fromValue(1u));
    ASSERT_TRUE(changed.wait());
    EXPECT_TRUE(desktop.appearance().highContrast);

    portal.change("org.freedesktop.appearance", "contrast", QVariant::fromValue(0u));
    ASSERT_TRUE(changed.wait());
    EXPECT_FALSE(desktop.appearance().highContrast);
}

} // namespace
} // namespace quillbrae
