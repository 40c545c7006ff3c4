// glib's headers use `signals` as a field name, which Qt defines as a macro: read them first.
#include <libsecret/secret.h>

#include "Foundation/SecretServiceAccess.h"

#include <QCoreApplication>

#include <memory>
#include <vector>

namespace quillbrae {
namespace {

// Drops one GObject reference when a GObjectPtr goes out of scope, so each owned service,
// collection or item is released on every path, thrown errors included.
struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

struct GErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;

// secret_item_get_secret hands back a reference the caller owns; this releases it once the bytes
// have been copied.
struct SecretValueUnref {
    void operator()(SecretValue* value) const { secret_value_unref(value); }
};
using SecretValuePtr = std::unique_ptr<SecretValue, SecretValueUnref>;

// Used by ItemAttributes, whose table is created without key or value destroy functions, so unref
// frees only the table itself.
struct GHashTableUnref {
    void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};

// One static schema shared by every search and create; the null-named entry ends the attribute
// list as libsecret requires.
const SecretSchema& apiKeySchema()
{
    // Matched on service and account alone, whatever schema name an item carries (one stored
    // with secret-tool, say).
    static const SecretSchema schema = {
        "app.quillbrae.APIKey",
        SECRET_SCHEMA_DONT_MATCH_NAME,
        {
            {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
    };
    return schema;
}

SecretServiceError lockedError()
{
    return {SecretServiceError::Kind::locked,
            QCoreApplication::translate("SecretServiceError", "The keyring is locked")};
}

SecretServiceError unavailableError()
{
    return {SecretServiceError::Kind::unavailable,
            QCoreApplication::translate("SecretServiceError", "No keyring service is running")};
}

// Sorts a libsecret or D-Bus error into a Kind: a locked item, then a bus with no service owner,
// then anything else as failed with the service's own message.
SecretServiceError errorFrom(GErrorPtr error)
{
    if (g_error_matches(error.get(), SECRET_ERROR, SECRET_ERROR_IS_LOCKED))
        return lockedError();
    if (g_error_matches(error.get(), G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN)
        || g_error_matches(error.get(), G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER))
        return unavailableError();
    // Trimmed and stripped of final periods so the reason meets the header's rule: " Access
    // denied.. " becomes "Access denied".
    QString reason = QString::fromUtf8(error->message).trimmed();
    while (reason.endsWith(u'.'))
        reason.chop(1);
    return {SecretServiceError::Kind::failed, reason};
}

// The process-wide connection of libsecret, with a session for carrying secrets.
GObjectPtr<SecretService> connectToService()
{
    GError* error = nullptr;
    // Opening the session here lets later calls send and load secret values; on failure the error
    // is discarded and every cause reads as unavailable.
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
    if (service == nullptr) {
        // Whatever the bus said, there is no service to keep secrets in.
        g_clear_error(&error);
        throw unavailableError();
    }
    return GObjectPtr<SecretService>(service);
}

// The attribute texts must outlive the table, which only points at them.
class ItemAttributes {
public:
    // service_ and account_ are declared before table_, so they are built first and destroyed
    // last; the table never points at freed text.
    ItemAttributes(const QString& service, const QString& account)
        : service_(service.toUtf8()), account_(account.toUtf8()), table_(g_hash_table_new(g_str_hash, g_str_equal))
    {
        // The literal key is never written through; the cast only fits g_hash_table_insert's
        // non-const parameter.
        g_hash_table_insert(table_.get(), const_cast<char*>("service"), service_.data());
        g_hash_table_insert(table_.get(), const_cast<char*>("account"), account_.data());
    }

    GHashTable* table() const { return table_.get(); }
    const char* service() const { return service_.constData(); }

private:
    QByteArray service_;
    QByteArray account_;
    std::unique_ptr<GHashTable, GHashTableUnref> table_;
};

// Every matching item, unlocked ones first. Locked items are listed but never unlocked.
std::vector<GObjectPtr<SecretItem>> search(SecretService* service, const ItemAttributes& attributes,
                                           SecretSearchFlags flags)
{
    GError* error = nullptr;
    // SECRET_SEARCH_ALL asks for every match rather than the first, so store and remove reach
    // duplicates too; callers add LOAD_SECRETS or nothing.
    GList* found = secret_service_search_sync(service, &apiKeySchema(), attributes.table(),
                                              SecretSearchFlags(flags | SECRET_SEARCH_ALL), nullptr, &error);
    if (error != nullptr)
        throw errorFrom(GErrorPtr(error));
    std::vector<GObjectPtr<SecretItem>> items;
    // The list holds a reference to each item; the vector takes those references over, so only the
    // links are freed below.
    for (GList* node = found; node != nullptr; node = node->next)
        items.emplace_back(static_cast<SecretItem*>(node->data));
    g_list_free(found);
    return items;
}

// Checked before anything is written, so store and remove either touch every item or none.
void refuseWhenAnyIsLocked(const std::vector<GObjectPtr<SecretItem>>& items)
{
    for (const auto& item : items) {
        if (secret_item_get_locked(item.get()))
            throw lockedError();
    }
}

void createInDefaultCollection(SecretService* service, const ItemAttributes& attributes, SecretValue* value)
{
    GError* error = nullptr;
    // The alias is only looked up; SECRET_COLLECTION_NONE keeps this from creating or unlocking
    // the collection.
    GObjectPtr<SecretCollection> collection(
        secret_collection_for_alias_sync(service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &error));
    if (error != nullptr)
        throw errorFrom(GErrorPtr(error));
    // No error but no collection means the service has no default alias set.
    if (!collection)
        throw SecretServiceError(SecretServiceError::Kind::noDefaultKeyring,
                                 QCoreApplication::translate("SecretServiceError", "There is no default keyring"));
    if (secret_collection_get_locked(collection.get()))
        throw lockedError();

    // The item's label is the service string; the created item is released at once, since only
    // success matters.
    GObjectPtr<SecretItem> created(secret_item_create_sync(collection.get(), &apiKeySchema(), attributes.table(),
                                                           attributes.service(), value, SECRET_ITEM_CREATE_NONE,
                                                           nullptr, &error));
    if (error != nullptr)
        throw errorFrom(GErrorPtr(error));
}

} // namespace

// what_ is built from reason_, which is declared before it, so the UTF-8 copy sees the moved-in
// text.
SecretServiceError::SecretServiceError(Kind kind, QString reason)
    : kind_(kind), reason_(std::move(reason)), what_(reason_.toUtf8())
{
}

// The pointer stays valid as long as this error object lives.
const char* SecretServiceError::what() const noexcept
{
    return what_.constData();
}

std::optional<QByteArray> SecretServiceAccess::lookup(const QString& service, const QString& account)
{
    // A read has no failure of its own: an absent service or a locked keyring means no secret.
    try {
        const auto connection = connectToService();
        const ItemAttributes attributes(service, account);
        // LOAD_SECRETS loads the values of unlocked items during the search; a locked one has
        // none, so it is skipped.
        for (const auto& item : search(connection.get(), attributes, SECRET_SEARCH_LOAD_SECRETS)) {
            if (secret_item_get_locked(item.get()))
                continue;
            // Can be null when no value was loaded for the item; the next match is tried instead.
            const SecretValuePtr value(secret_item_get_secret(item.get()));
            if (!value)
                continue;
            gsize length = 0;
            const gchar* bytes = secret_value_get(value.get(), &length);
            // Copied into a QByteArray with its exact length, so a secret holding zero bytes
            // survives.
            return QByteArray(bytes, qsizetype(length));
        }
        return std::nullopt;
    } catch (const SecretServiceError&) {
        return std::nullopt;
    }
}

// Searches without loading secrets, so no value crosses the bus just to answer yes or no.
bool SecretServiceAccess::contains(const QString& service, const QString& account)
{
    try {
        const auto connection = connectToService();
        const ItemAttributes attributes(service, account);
        for (const auto& item : search(connection.get(), attributes, SECRET_SEARCH_NONE)) {
            if (!secret_item_get_locked(item.get()))
                return true;
        }
        return false;
    } catch (const SecretServiceError&) {
        return false;
    }
}

void SecretServiceAccess::store(const QString& service, const QString& account, const QByteArray& secret)
{
    const auto connection = connectToService();
    const ItemAttributes attributes(service, account);
    const auto items = search(connection.get(), attributes, SECRET_SEARCH_NONE);
    refuseWhenAnyIsLocked(items);

    // Made once and written to every matching item.
    const SecretValuePtr value(secret_value_new(secret.constData(), secret.size(), "text/plain"));
    if (items.empty()) {
        createInDefaultCollection(connection.get(), attributes, value.get());
        return;
    }
    // Each matching item gets the same value; the first failure stops the loop and is thrown.
    for (const auto& item : items) {
        GError* error = nullptr;
        if (!secret_item_set_secret_sync(item.get(), value.get(), nullptr, &error))
            throw errorFrom(GErrorPtr(error));
    }
}

void SecretServiceAccess::remove(const QString& service, const QString& account)
{
    const auto connection = connectToService();
    const ItemAttributes attributes(service, account);
    const auto items = search(connection.get(), attributes, SECRET_SEARCH_NONE);
    // An empty search deletes nothing and returns normally.
    refuseWhenAnyIsLocked(items);
    for (const auto& item : items) {
        GError* error = nullptr;
        if (!secret_item_delete_sync(item.get(), nullptr, &error))
            throw errorFrom(GErrorPtr(error));
    }
}

} // namespace quillbrae
