#include "Resolution/CorvaneFreeTier.h"

#include "Platform/ReferenceDate.h"
#include "Platform/UUID.h"

#include <QSettings>

#include <chrono>
#include <utility>

namespace quillbrae {
namespace {

// A number written by the settings store comes back from its file as text; a value of any other
// kind (a list, bytes, a word) is no number.
std::optional<double> storedNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return value.toDouble();
    case QMetaType::QString: {
        bool isNumber = false;
        const double number = value.toString().toDouble(&isNumber);
        if (isNumber)
            return number;
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

std::int64_t storedCount(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return value.toLongLong();
    case QMetaType::QString: {
        bool isNumber = false;
        const qlonglong count = value.toString().toLongLong(&isNumber);
        return isNumber ? count : 0;
    }
    default:
        return 0;
    }
}

} // namespace

CorvaneFreeTier::CorvaneFreeTier(int limit, QSettings& defaults, Clock now, QTimeZone calendar)
    : limit_(limit), defaults_(&defaults), now_(std::move(now)), calendar_(std::move(calendar))
{
}

CorvaneFreeTier CorvaneFreeTier::standard(QSettings& defaults)
{
    return CorvaneFreeTier(standardLimit, defaults, &QDateTime::currentDateTimeUtc, QTimeZone::systemTimeZone());
}

std::int64_t CorvaneFreeTier::usedToday() const
{
    const std::optional<double> day = storedNumber(defaults_->value(dayKey));
    if (!day || *day != startOfToday())
        return 0;
    return storedCount(defaults_->value(countKey));
}

void CorvaneFreeTier::record(std::int64_t count) const
{
    if (count < 1)
        return;
    const std::int64_t used = usedToday();
    defaults_->setValue(dayKey, startOfToday());
    defaults_->setValue(countKey, qlonglong(used + count));
    // Written through at once: a count lost in a crash would let the day's documents go out again.
    defaults_->sync();
}

std::optional<QString> CorvaneFreeTier::deviceID() const
{
    const QVariant stored = defaults_->value(deviceIDKey);
    if (stored.typeId() != QMetaType::QString)
        return std::nullopt;
    QString text = stored.toString();
    if (!UUID::parse(text.toStdString()))
        return std::nullopt;
    return text;
}

double CorvaneFreeTier::startOfToday() const
{
    // Midnight where the calendar is; on a day whose midnight a clock change skips, the first
    // moment that day has.
    const QDateTime start = now_().toTimeZone(calendar_).date().startOfDay(calendar_);
    return ReferenceDate::secondsSinceEpoch(
        std::chrono::system_clock::time_point(std::chrono::milliseconds(start.toMSecsSinceEpoch())));
}

} // namespace quillbrae
