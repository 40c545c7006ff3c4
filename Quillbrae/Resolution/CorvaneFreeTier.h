#pragma once

#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <cstdint>
#include <functional>
#include <optional>

class QSettings;

namespace quillbrae {

// The hosted gateway's daily allowance of documents sent without the user's own key: how many went
// out on the current calendar day, and this installation's anonymous identifier that keyless
// requests carry. It is this computer's own bookkeeping, so that a keyless run stops before the
// gateway would refuse it; the gateway keeps the count that counts.
//
// Keeps nothing in memory: every read goes to the settings store, so several allowances over one
// store agree at once, and the count starts again from 0 on each new day. Used on the main thread.
class CorvaneFreeTier {
public:
    // The current moment.
    using Clock = std::function<QDateTime()>;

    // The allowance the app grants per day.
    static constexpr int standardLimit = 100;

    // The start of the counted day, as seconds since 2001-01-01 00:00:00 UTC.
    static inline const QString dayKey = QStringLiteral("corvaneFreeTierDay");
    // The documents sent without a key on that day.
    static inline const QString countKey = QStringLiteral("corvaneFreeTierCount");
    // The installation's anonymous identifier: the canonical text of a random UUID.
    static inline const QString deviceIDKey = QStringLiteral("corvaneAnonymousDeviceID");

    // `calendar` fixes where a day starts: at midnight in that time zone. The store must outlive
    // the allowance.
    CorvaneFreeTier(int limit, QSettings& defaults, Clock now, QTimeZone calendar);

    // What the app uses everywhere: the standard limit over the app's settings store, the current
    // moment and this computer's time zone.
    static CorvaneFreeTier standard(QSettings& defaults);

    int limit() const { return limit_; }
    QSettings& defaults() const { return *defaults_; }

    // The keyless documents counted for the current day: 0 when the stored day is not exactly the
    // start of today (another day, or today as another time zone saw it) or is not a number.
    std::int64_t usedToday() const;

    // Adds `count` documents to the current day's count, starting the count afresh on a new day.
    // A count below 1 writes nothing.
    void record(std::int64_t count) const;

    // The stored identifier, unchanged, when it reads as a UUID. Never writes: the gateway's
    // coordinator makes one when a keyless run needs it.
    std::optional<QString> deviceID() const;

private:
    double startOfToday() const;

    int limit_;
    QSettings* defaults_;
    Clock now_;
    QTimeZone calendar_;
};

} // namespace quillbrae
