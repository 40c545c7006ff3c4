/*
 * Keeps a chart appearance from the desktop's high-contrast preference, read over D-Bus from the
 * settings portal. The constructor subscribes to the portal's SettingChanged signal, then sends
 * two asynchronous Read calls, one per key. Replies and signals both end in take(), which stores
 * each key's value in its own flag, combines the flags and emits changed() only when the combined
 * appearance differs from the last one.
 */
#include "Studio/DesktopChartAppearance.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace quillbrae {

namespace {

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kSettingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
// 1 asks for higher contrast, 0 states no preference.
const QString kAppearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString kContrastKey = QStringLiteral("contrast");
const QString kGnomeAccessibilityGroup = QStringLiteral("org.gnome.desktop.a11y.interface");
const QString kGnomeHighContrastKey = QStringLiteral("high-contrast");

// A reply to Read is the value in a variant of its own; a signal carries it bare.
QVariant unwrapped(QVariant value)
{
    // Loops because a value can arrive wrapped more than once; a plain value passes through
    // untouched.
    while (value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

} // namespace

DesktopChartAppearance::DesktopChartAppearance(QDBusConnection bus, QObject* parent)
    : QObject(parent), bus_(std::move(bus))
{
    // Without a connection nothing is subscribed or read, and the appearance keeps its default,
    // with high contrast off.
    if (!bus_.isConnected())
        return;
    // The slot's argument types must be known before the bus can deliver to it.
    qRegisterMetaType<QDBusVariant>();
    // Subscribed before the reads are sent, so a change announced while they are still pending is
    // delivered too.
    bus_.connect(kPortalService, kPortalPath, kSettingsInterface, QStringLiteral("SettingChanged"), this,
                 SLOT(settingChanged(QString, QString, QDBusVariant)));
    read(kAppearanceGroup, kContrastKey);
    read(kGnomeAccessibilityGroup, kGnomeHighContrastKey);
}

DesktopChartAppearance& DesktopChartAppearance::shared()
{
    // Made once and parented to the application object, which then owns it.
    static DesktopChartAppearance* const appearance =
        new DesktopChartAppearance(QDBusConnection::sessionBus(), QCoreApplication::instance());
    return *appearance;
}

void DesktopChartAppearance::read(const QString& group, const QString& key)
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(kPortalService, kPortalPath, kSettingsInterface, QStringLiteral("Read"));
    call << group << key;
    // The watcher belongs to this object and deletes itself once its reply has been handled.
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, group, key](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        const QDBusPendingReply<QVariant> reply = *finished;
        // No portal, or a key it does not know: that source asks for nothing.
        if (!reply.isError())
            take(group, key, reply.value());
    });
}

void DesktopChartAppearance::settingChanged(const QString& group, const QString& key, const QDBusVariant& value)
{
    take(group, key, value.variant());
}

void DesktopChartAppearance::take(const QString& group, const QString& key, const QVariant& value)
{
    const QVariant setting = unwrapped(value);
    // The portal's contrast counts only when it is exactly 1. An unknown group or key returns
    // before anything is compared or emitted.
    if (group == kAppearanceGroup && key == kContrastKey)
        portalContrast_ = setting.toUInt() == 1;
    else if (group == kGnomeAccessibilityGroup && key == kGnomeHighContrastKey)
        gnomeHighContrast_ = setting.toBool();
    else
        return;
    const VisualizationRenderAppearance appearance{.highContrast = portalContrast_ || gnomeHighContrast_,
                                                   .differentiateWithoutColor = false};
    // Only a change of the combined value is announced. For example, with the portal's contrast at
    // 1, a GNOME key going false leaves high contrast on, so no signal is sent.
    if (appearance == appearance_)
        return;
    appearance_ = appearance;
    emit changed();
}

} // namespace quillbrae
