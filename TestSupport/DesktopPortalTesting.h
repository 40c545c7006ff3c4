#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QProcess>
#include <QString>
#include <QUuid>

#include <map>
#include <utility>
#include <vector>

namespace quillbrae::testing {

// A D-Bus daemon of the test's own, so that what a test stands up on it is seen by no other test.
// Stopped when the value goes.
class PrivateSessionBus {
public:
    PrivateSessionBus()
    {
        daemon_.start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        // The daemon prints its address once it listens.
        if (daemon_.waitForStarted() && daemon_.waitForReadyRead())
            address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    }
    ~PrivateSessionBus()
    {
        for (const QString& name : names_)
            QDBusConnection::disconnectFromBus(name);
        daemon_.kill();
        daemon_.waitForFinished();
    }
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    bool isRunning() const { return !address_.isEmpty(); }

    // A connection of its own to the daemon, one per role.
    QDBusConnection connection(const QString& role)
    {
        const QString name = role + QUuid::createUuid().toString(QUuid::WithoutBraces);
        names_.push_back(name);
        return QDBusConnection::connectToBus(address_, name);
    }

private:
    QProcess daemon_;
    QString address_;
    std::vector<QString> names_;
};

// The desktop's settings portal as a desktop session offers it: org.freedesktop.portal.Settings
// on org.freedesktop.portal.Desktop, answering Read with the value in a variant of its own (and an
// error for a setting it does not have) and announcing changes with SettingChanged.
class SettingsPortal final : public QDBusVirtualObject {
public:
    using Settings = std::map<std::pair<QString, QString>, QVariant>;

    SettingsPortal(PrivateSessionBus& bus, Settings settings)
        : connection_(bus.connection(QStringLiteral("portal"))), settings_(std::move(settings))
    {
        connection_.registerVirtualObject(kPath, this);
        connection_.registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
    }

    // Sets a value and announces it, as the desktop does when the user changes it.
    void change(const QString& group, const QString& key, const QVariant& value)
    {
        settings_[{group, key}] = value;
        QDBusMessage signal = QDBusMessage::createSignal(kPath, kInterface, QStringLiteral("SettingChanged"));
        signal << group << key << QVariant::fromValue(QDBusVariant(value));
        connection_.send(signal);
    }

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.interface() != kInterface || message.member() != QStringLiteral("Read")
            || message.arguments().size() != 2)
            return false;
        const auto setting = settings_.find({message.arguments()[0].toString(), message.arguments()[1].toString()});
        if (setting == settings_.end()) {
            connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                                                     QStringLiteral("Requested setting not found")));
            return true;
        }
        const QVariant value = QVariant::fromValue(QDBusVariant(setting->second));
        connection.send(message.createReply(QVariant::fromValue(QDBusVariant(value))));
        return true;
    }

private:
    static inline const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
    static inline const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");

    QDBusConnection connection_;
    Settings settings_;
};

} // namespace quillbrae::testing
