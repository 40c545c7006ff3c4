#pragma once

#include "Charts/VisualizationRenderAppearance.h"

#include <QDBusConnection>
#include <QObject>

class QDBusPendingCallWatcher;
class QDBusVariant;

namespace quillbrae {

// How the desktop asks charts to be drawn, the stand-in on Linux for the system's contrast and
// differentiate-without-colour settings. High contrast follows the desktop's own preference as the
// settings portal (org.freedesktop.portal.Settings) exposes it: the portal's contrast setting, or
// GNOME's high-contrast key. Both are read without waiting, and every change the portal announces is
// followed. Where nothing is exposed (no session bus, no portal, neither key) it is off. No Linux
// desktop exposes a setting to differentiate without colour, so that one is off. Main thread only.
class DesktopChartAppearance final : public QObject {
    Q_OBJECT

public:
    // Asks the portal on `bus`; the answers come later, each announced by `changed()`.
    explicit DesktopChartAppearance(QDBusConnection bus, QObject* parent = nullptr);

    // The one the app's charts follow, on the session bus, made on first use.
    static DesktopChartAppearance& shared();

    const VisualizationRenderAppearance& appearance() const { return appearance_; }

signals:
    void changed();

private slots:
    void settingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    void read(const QString& group, const QString& key);
    void take(const QString& group, const QString& key, const QVariant& value);

    QDBusConnection bus_;
    // Each source as last read; either one asks for high contrast.
    bool portalContrast_ = false;
    bool gnomeHighContrast_ = false;
    VisualizationRenderAppearance appearance_;
};

} // namespace quillbrae
