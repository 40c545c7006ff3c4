#pragma once

// What a user feels as a frozen window: the longest time the GUI thread's event loop could not
// turn while some work ran. A zero-interval timer marks every turn of the loop; the longest gap
// between two marks is the longest block. Work the action hands to a pool thread does not count,
// only what keeps the loop itself from turning: the action's own run, queued events it causes,
// the repaints that follow.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <functional>
#include <stdexcept>

namespace quillbrae::bench {

struct EventLoopRun {
    // The longest single block, and the whole time from the action's start until `done` held.
    double longestBlockMilliseconds = 0;
    double totalMilliseconds = 0;
};

// Runs `action` from inside the event loop, then turns the loop until `done` holds. Throws
// std::runtime_error when `done` does not hold within the limit.
inline EventLoopRun runInEventLoop(const std::function<void()>& action, const std::function<bool()>& done,
                                   std::chrono::milliseconds limit = std::chrono::minutes(5))
{
    QElapsedTimer clock;
    clock.start();
    qint64 lastTurn = clock.nsecsElapsed();
    qint64 longest = 0;
    QTimer turns;
    turns.setInterval(0);
    QObject::connect(&turns, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - lastTurn);
        lastTurn = now;
    });
    // The loop turns freely first, so that earlier work does not count.
    QCoreApplication::processEvents();
    turns.start();
    bool started = false;
    qint64 start = 0;
    QTimer::singleShot(0, [&] {
        start = clock.nsecsElapsed();
        action();
        started = true;
    });
    const QDeadlineTimer deadline(limit);
    while (!started || !done()) {
        if (deadline.hasExpired())
            throw std::runtime_error("the work did not finish in time");
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        // What the app's own loop does on each return: the objects given up are deleted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    const qint64 end = clock.nsecsElapsed();
    // A few more turns close the gap of whatever ran last.
    for (int turn = 0; turn < 3; ++turn) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    turns.stop();
    return {double(longest) / 1e6, double(end - start) / 1e6};
}

} // namespace quillbrae::bench
