#include <libsecret/secret.h>

#include "Foundation/APIKeyStore.h"
#include "Foundation/APIKeyStoreNotifier.h"

#include <QDirIterator>
#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

// Each test runs in a process and a D-Bus session of its own with a fresh keyring (ctest starts
// them so): they lock that keyring, which cannot be unlocked again without a prompt, or cut the
// process off from the Secret Service.

namespace quillbrae {
namespace {

// Watches the session bus for the calls that would put a prompt on screen: Unlock on the Secret
// Service, and Prompt on a prompt object. Lock calls serve as markers: the bus hands a monitor its
// messages in order, so once a Lock is seen every call made before it has been seen too.
class PromptWatch {
public:
    PromptWatch()
    {
        GError* error = nullptr;
        const QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        connection_ = g_dbus_connection_new_for_address_sync(
            address.constData(),
            GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT
                                 | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &error);
        if (connection_ == nullptr) {
            ADD_FAILURE() << error->message;
            g_error_free(error);
            return;
        }
        g_dbus_connection_add_filter(connection_, &PromptWatch::filter, this, nullptr);
        const char* rules[] = {
            "type='method_call',interface='org.freedesktop.Secret.Service',member='Unlock'",
            "type='method_call',interface='org.freedesktop.Secret.Prompt'",
            "type='method_call',interface='org.freedesktop.Secret.Service',member='Lock'",
            nullptr,
        };
        GVariant* reply = g_dbus_connection_call_sync(connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                      "org.freedesktop.DBus.Monitoring", "BecomeMonitor",
                                                      g_variant_new("(^asu)", rules, 0u), nullptr,
                                                      G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
        if (reply == nullptr) {
            ADD_FAILURE() << error->message;
            g_error_free(error);
            return;
        }
        g_variant_unref(reply);
    }

    ~PromptWatch()
    {
        if (connection_ != nullptr) {
            g_dbus_connection_close_sync(connection_, nullptr, nullptr);
            g_object_unref(connection_);
        }
    }

    // Waits until `count` Lock calls have been seen.
    bool awaitLocks(int count) const
    {
        for (int attempt = 0; attempt < 500 && locks_ < count; ++attempt)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return locks_ >= count;
    }

    int prompts() const { return prompts_; }

private:
    static GDBusMessage* filter(GDBusConnection*, GDBusMessage* message, gboolean incoming, gpointer self)
    {
        auto* watch = static_cast<PromptWatch*>(self);
        const char* member = g_dbus_message_get_member(message);
        if (!incoming || g_dbus_message_get_message_type(message) != G_DBUS_MESSAGE_TYPE_METHOD_CALL)
            return message;
        if (member != nullptr && g_str_equal(member, "Lock"))
            ++watch->locks_;
        else
            ++watch->prompts_;
        // Dropped: GDBus would answer a call it does not serve, and a monitor that sends anything
        // is cut off by the bus.
        g_object_unref(message);
        return nullptr;
    }

    GDBusConnection* connection_ = nullptr;
    std::atomic<int> locks_{0};
    std::atomic<int> prompts_{0};
};

class SecretServiceAccessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(qgetenv("QUILLBRAE_PRIVATE_KEYRING"), "1")
            << "keyring tests run only under scripts/with-keyring, never in the user's keyring";
    }

    // Locks the default collection the way another program (or the screen lock) would.
    static void lockDefaultCollection()
    {
        GError* error = nullptr;
        SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
        ASSERT_NE(service, nullptr);
        SecretCollection* collection = secret_collection_for_alias_sync(service, SECRET_COLLECTION_DEFAULT,
                                                                        SECRET_COLLECTION_NONE, nullptr, &error);
        ASSERT_NE(collection, nullptr);
        GList* objects = g_list_append(nullptr, collection);
        const gint locked = secret_service_lock_sync(service, objects, nullptr, nullptr, &error);
        g_list_free(objects);
        ASSERT_EQ(error, nullptr) << error->message;
        EXPECT_EQ(locked, 1);
        g_object_unref(collection);
        g_object_unref(service);
    }

    static void expectRefused(const APIKeyStore& store, const std::optional<QString>& key,
                              const APIKeyMutationError& expected, const std::string& description)
    {
        try {
            store.save(key);
            ADD_FAILURE() << "the change went through";
        } catch (const APIKeyMutationError& error) {
            EXPECT_EQ(error, expected);
            EXPECT_EQ(error.localizedDescription().toStdString(), description);
        }
    }

    const APIKeyStore store_{"app.quillbrae.tests.locked", "apiKey", false};
    const APIKeyStore other_{"app.quillbrae.tests.other", "apiKey", false};
    QSignalSpy changes_{&APIKeyStoreNotifier::shared(), &APIKeyStoreNotifier::apiKeyStoreDidChange};
};

TEST_F(SecretServiceAccessTest, ALockedKeyringReadsAsNoKeyAndRefusesChangesWithoutPrompting)
{
    store_.save(QString("sk-locked"));
    PromptWatch watch;
    lockDefaultCollection();
    ASSERT_TRUE(watch.awaitLocks(1)) << "the bus monitor sees nothing";
    changes_.clear();

    EXPECT_FALSE(store_.read());
    EXPECT_FALSE(store_.hasStoredKey());
    EXPECT_FALSE(SecretServiceAccess::lookup(store_.service(), store_.account()));

    using Operation = APIKeyMutationError::Operation;
    const auto locked = SecretServiceError::Kind::locked;
    expectRefused(store_, QString("sk-new"), APIKeyMutationError::keychain(Operation::save, locked, {}),
                  "Keychain couldn't save the key: The keyring is locked. Unlock this computer and try again.");
    expectRefused(other_, QString("sk-new"), APIKeyMutationError::keychain(Operation::save, locked, {}),
                  "Keychain couldn't save the key: The keyring is locked. Unlock this computer and try again.");
    expectRefused(store_, std::nullopt, APIKeyMutationError::keychain(Operation::remove, locked, {}),
                  "Keychain couldn't remove the key: The keyring is locked. Unlock this computer and try again.");
    EXPECT_EQ(changes_.count(), 0);

    // Still locked: nothing above unlocked it, so the stored key is still out of reach.
    EXPECT_FALSE(store_.read());

    lockDefaultCollection();
    ASSERT_TRUE(watch.awaitLocks(2));
    EXPECT_EQ(watch.prompts(), 0) << "a call asked for an unlock or a prompt";
}

TEST_F(SecretServiceAccessTest, WithoutASecretServiceNothingIsStoredAnywhere)
{
    // Before anything in this process has reached the bus.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/quillbrae-test-bus");

    EXPECT_FALSE(store_.read());
    EXPECT_FALSE(store_.hasStoredKey());
    expectRefused(
        store_, QString("sk-nowhere-4c1d"),
        APIKeyMutationError::keychain(APIKeyMutationError::Operation::save, SecretServiceError::Kind::unavailable, {}),
        "Keychain couldn't save the key: No keyring service is running. Unlock this computer and "
        "try again.");
    EXPECT_EQ(changes_.count(), 0);

    QDirIterator files(qEnvironmentVariable("HOME"), QDir::Files | QDir::Hidden | QDir::System,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (file.open(QIODevice::ReadOnly)) {
            EXPECT_FALSE(file.readAll().contains("sk-nowhere-4c1d")) << file.fileName().toStdString();
        }
    }
}

} // namespace
} // namespace quillbrae
