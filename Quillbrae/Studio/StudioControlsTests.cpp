/*
 * Checks that the busy bar, while the style animates it, repaints about ten times a second at
 * most; an event filter counts the animation frames and paints the bar gets.
 */
#include "Studio/StudioControls.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace quillbrae {
namespace {

// Counts the style's animation frames a widget is sent and the times it is painted.
class FrameCounter final : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        frames += event->type() == QEvent::StyleAnimationUpdate ? 1 : 0;
        paints += event->type() == QEvent::Paint ? 1 : 0;
        // False passes every event on to the bar.
        return false;
    }

    int frames = 0;
    int paints = 0;
};

TEST(StudioBusyBar, MovesButRepaintsTenTimesASecondWhateverTheStylesRate)
{
    StudioBusyBar bar;
    FrameCounter counter;
    bar.installEventFilter(&counter);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return counter.frames >= 30; }, 20000)) << "the style animates the bar";
    const qint64 elapsed = clock.elapsed();
    EXPECT_GE(counter.paints, 2);
    // One paint per 100 ms plus three of slack: 30 frames over 1000 ms allow at most 13 paints.
    EXPECT_LE(counter.paints, elapsed / 100 + 3) << counter.frames << " frames in " << elapsed << " ms";
}

} // namespace
} // namespace quillbrae
