#include "Resolution/SheetStyle.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace quillbrae {
namespace {

// A screen gives a label its tone again each time it refreshes; the text must look the same after
// the tenth refresh as after the first, and a disabled control must still look disabled.
TEST(SheetStyle, AToneAppliedAgainAndAgainKeepsItsColourAndADisabledControlLooksDisabled)
{
    const QPalette application = QApplication::palette();
    for (const Tone tone :
         {Tone::primary, Tone::secondary, Tone::tertiary, Tone::green, Tone::orange, Tone::destructive}) {
        QPushButton button;
        for (int refresh = 0; refresh < 10; ++refresh)
            applyTone(button, tone);
        const QColor expected = toneColor(tone, application);
        for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
            EXPECT_EQ(button.palette().color(QPalette::Active, role), expected) << int(tone) << " role " << role;
            EXPECT_EQ(button.palette().color(QPalette::Disabled, role), application.color(QPalette::Disabled, role))
                << int(tone) << " role " << role;
        }
        // A tone applied over another is the new tone, not a blend of the two.
        QLabel label;
        applyTone(label, Tone::secondary);
        applyTone(label, tone);
        EXPECT_EQ(label.palette().color(QPalette::WindowText), expected) << int(tone);
    }
}

} // namespace
} // namespace quillbrae
