#include <libsecret/secret.h>

#include "Foundation/APIKeyStore.h"
#include "Foundation/APIKeyStoreNotifier.h"

#include <QDirIterator>
#include <QFile>
#include <QSignalSpy>
#include <QUuid>

#include <gtest/gtest.h>

namespace quillbrae {
namespace {

// Every test works on an item of its own in the throw-away keyring of scripts/with-keyring; the
// stores here may not alter the app's own five items.
class APIKeyStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(qgetenv("QUILLBRAE_PRIVATE_KEYRING"), "1")
            << "keyring tests run only under scripts/with-keyring, never in the user's keyring";
    }

    static QString uniqueService()
    {
        return "app.quillbrae.tests." + QUuid::createUuid().toString(QUuid::WithoutBraces);
    }

    // The object paths of the items that hold the store's key, locked or not.
    static QStringList itemPaths(const APIKeyStore& store)
    {
        SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, nullptr);
        GHashTable* attributes = g_hash_table_new(g_str_hash, g_str_equal);
        const QByteArray serviceName = store.service().toUtf8();
        g_hash_table_insert(attributes, const_cast<char*>("service"), const_cast<char*>(serviceName.data()));
        g_hash_table_insert(attributes, const_cast<char*>("account"), const_cast<char*>("apiKey"));
        GList* items = secret_service_search_sync(service, nullptr, attributes, SECRET_SEARCH_ALL, nullptr, nullptr);
        QStringList paths;
        for (GList* node = items; node != nullptr; node = node->next)
            paths << QString::fromUtf8(g_dbus_proxy_get_object_path(G_DBUS_PROXY(node->data)));
        g_list_free_full(items, g_object_unref);
        g_hash_table_unref(attributes);
        g_object_unref(service);
        return paths;
    }

    APIKeyStore store_{uniqueService(), "apiKey", false};
    QSignalSpy changes_{&APIKeyStoreNotifier::shared(), &APIKeyStoreNotifier::apiKeyStoreDidChange};
};

TEST_F(APIKeyStoreTest, SavesTheTrimmedKeyAndAnnouncesIt)
{
    store_.save(QString(" \t sk-ant-123 \n"));

    EXPECT_EQ(store_.read(), QString("sk-ant-123"));
    EXPECT_TRUE(store_.hasStoredKey());
    ASSERT_EQ(changes_.count(), 1);
    EXPECT_EQ(changes_.first().first().toString(), store_.service());
}

TEST_F(APIKeyStoreTest, ASecondSaveReplacesTheKeyInTheSameItem)
{
    store_.save(QString("first"));
    const QStringList before = itemPaths(store_);
    ASSERT_EQ(before.size(), 1);

    store_.save(QString("second"));
    EXPECT_EQ(store_.read(), QString("second"));
    EXPECT_EQ(itemPaths(store_), before);
    EXPECT_EQ(changes_.count(), 2);
}

TEST_F(APIKeyStoreTest, NothingOrBlanksRemoveTheKeyAndRemovingAMissingKeyStillAnnounces)
{
    for (const std::optional<QString>& removal : {std::optional<QString>(), std::optional<QString>(" \n\t\u2003")}) {
        SCOPED_TRACE(removal ? "blanks" : "nothing");
        changes_.clear();
        store_.save(QString("sk-1"));
        store_.save(removal);
        EXPECT_FALSE(store_.read());
        EXPECT_FALSE(store_.hasStoredKey());
        EXPECT_TRUE(itemPaths(store_).isEmpty());

        store_.save(removal);
        ASSERT_EQ(changes_.count(), 3);
        EXPECT_EQ(changes_.last().first().toString(), store_.service());
    }
}

TEST_F(APIKeyStoreTest, StoredValuesThatAreNoKeyReadAsNone)
{
    for (const QByteArray& value : {QByteArray(""), QByteArray("\xff\xfe key")}) {
        SCOPED_TRACE(value.toHex().toStdString());
        SecretServiceAccess::store(store_.service(), store_.account(), value);
        EXPECT_FALSE(store_.read());
    }
}

TEST_F(APIKeyStoreTest, AKeyIsReadAsStoredAndNotTrimmedAgain)
{
    SecretServiceAccess::store(store_.service(), store_.account(), " key\n");
    EXPECT_EQ(store_.read(), QString(" key\n"));
}

TEST_F(APIKeyStoreTest, AStoreThatMayNotWriteProductionItemsRefusesThemAndStillReads)
{
    const APIKeyStore guarded("app.quillbrae.macos.provider.openai", "apiKey", false);
    for (const std::optional<QString>& key : {std::optional<QString>("sk-x"), std::optional<QString>()}) {
        try {
            guarded.save(key);
            ADD_FAILURE() << "saved to a production item";
        } catch (const APIKeyMutationError& error) {
            EXPECT_EQ(error, APIKeyMutationError::protectedService());
            EXPECT_EQ(error.localizedDescription().toStdString(),
                      "Quillbrae blocked an unsafe credential-store operation.");
        }
    }
    EXPECT_EQ(changes_.count(), 0);
    EXPECT_FALSE(guarded.read());
    EXPECT_FALSE(guarded.hasStoredKey());
    EXPECT_TRUE(itemPaths(guarded).isEmpty());
}

// The files under the temporary HOME, outside the keyring's own folder, that contain `bytes`.
QStringList filesContaining(const QByteArray& bytes)
{
    const QString keyrings = qEnvironmentVariable("XDG_DATA_HOME") + "/keyrings/";
    QStringList found;
    QDirIterator files(qEnvironmentVariable("HOME"), QDir::Files | QDir::Hidden | QDir::System,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        QFile file(path);
        // Sockets of the session cannot be opened and hold nothing.
        if (!path.startsWith(keyrings) && file.open(QIODevice::ReadOnly) && file.readAll().contains(bytes))
            found << path;
    }
    return found;
}

TEST_F(APIKeyStoreTest, TheKeyIsInNoFileButTheKeyringsOwn)
{
    ASSERT_FALSE(qEnvironmentVariable("XDG_DATA_HOME").isEmpty());
    const QByteArray key = "sk-" + QUuid::createUuid().toByteArray(QUuid::Id128);

    // The search finds a key where one is.
    const QString canary = qEnvironmentVariable("HOME") + "/canary-" + store_.service();
    {
        QFile file(canary);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::NewOnly));
        file.write("x" + key + "y");
    }
    EXPECT_EQ(filesContaining(key), QStringList{canary});
    ASSERT_TRUE(QFile::remove(canary));

    store_.save(QString::fromLatin1(key));
    ASSERT_EQ(store_.read(), QString::fromLatin1(key));
    store_.save(QString::fromLatin1(key + "-2"));
    store_.save(std::nullopt);
    EXPECT_EQ(filesContaining(key), QStringList());
}

struct ProviderCase {
    const char* providerID;
    const char* service; // nullptr: no store
};

const ProviderCase kProviderCases[] = {
    {"anthropic", "app.quillbrae.macos.provider.anthropic"},
    {"openAI", "app.quillbrae.macos.provider.openai"},
    {"gemini", "app.quillbrae.macos.provider.gemini"},
    {"openAICompatible", "app.quillbrae.macos.provider.compatible"},
    {"openai", nullptr},
    {"Anthropic", nullptr},
    {"corvane", nullptr},
    {"", nullptr},
};

TEST(APIKeyStore, ProvidersMapToTheirItemsByTheirExactIdentifier)
{
    for (const auto& c : kProviderCases) {
        SCOPED_TRACE(c.providerID);
        const auto store = APIKeyStore::forProvider(c.providerID);
        ASSERT_EQ(store.has_value(), c.service != nullptr);
        if (store) {
            EXPECT_EQ(store->service().toStdString(), c.service);
            EXPECT_EQ(store->account(), "apiKey");
            EXPECT_TRUE(store->allowsProductionServiceWrites());
        }
    }
    EXPECT_EQ(APIKeyStore::corvane().service(), "app.quillbrae.macos.corvane");
    EXPECT_EQ(APIKeyStore::corvane().account(), "apiKey");
}

TEST(APIKeyStore, ErrorDescriptionsNameTheOperationAndTheReason)
{
    const auto error = APIKeyMutationError::keychain(APIKeyMutationError::Operation::remove,
                                                     SecretServiceError::Kind::failed, "No such object");
    EXPECT_EQ(error.localizedDescription().toStdString(),
              "Keychain couldn't remove the key: No such object. Unlock this computer and try again.");
    EXPECT_EQ(error,
              APIKeyMutationError::keychain(APIKeyMutationError::Operation::remove, SecretServiceError::Kind::failed,
                                            "other words"));
    EXPECT_FALSE(error
                 == APIKeyMutationError::keychain(APIKeyMutationError::Operation::save,
                                                  SecretServiceError::Kind::failed, "No such object"));
    EXPECT_FALSE(error == APIKeyMutationError::protectedService());
}

} // namespace
} // namespace quillbrae
