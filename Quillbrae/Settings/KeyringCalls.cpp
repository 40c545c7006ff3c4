/*
 * Wraps one key store's blocking calls as replaceable functions and reports what a save or removal
 * came to. change runs save, keeps an APIKeyMutationError if one is thrown, then always rereads
 * hasStoredKey. succeeded and message judge that reread against what the caller asked for, so the
 * keyring's later answer decides the outcome, not just whether save threw.
 */
#include "Settings/KeyringCalls.h"

#include <QCoreApplication>

namespace quillbrae {

KeyringChange KeyringCalls::change(const std::optional<QString>& key) const
{
    KeyringChange outcome;
    try {
        save(key);
    } catch (const APIKeyMutationError& error) {
        // Only this error type is kept; any other exception leaves change without an outcome.
        outcome.failure = error;
    }
    // Asked either way: a failed removal may still have left no key, a failed save an older one.
    outcome.hasStoredKey = hasStoredKey();
    return outcome;
}

bool KeyringChange::succeeded(bool saved) const
{
    // For example, a removal (saved false) that threw nothing but still finds a key does not count
    // as a success.
    return !failure && hasStoredKey == saved;
}

QString KeyringChange::message(bool saved, const QString& done) const
{
    if (failure)
        return failure->localizedDescription();
    if (succeeded(saved))
        return done;
    // Reached only when nothing was thrown yet the keyring's answer contradicts the request.
    return saved ? QCoreApplication::translate("quillbrae::KeyringChange",
                                               "The key was saved, but Keychain did not make it available to "
                                               "Quillbrae.")
                 : QCoreApplication::translate("quillbrae::KeyringChange",
                                               "The key is still present in Keychain. Try removing it again.");
}

QString keyringWaitText(KeyringWait wait)
{
    switch (wait) {
    case KeyringWait::saving:
        return QCoreApplication::translate("quillbrae::KeyringWait", "Saving the key…");
    case KeyringWait::removing:
        return QCoreApplication::translate("quillbrae::KeyringWait", "Removing the key…");
    // none has no sentence of its own and shares the keyring-check line with checking.
    case KeyringWait::none:
    case KeyringWait::checking:
        break;
    }
    return QCoreApplication::translate("quillbrae::KeyringWait", "Checking Keychain…");
}

KeyringCalls KeyringCalls::of(APIKeyStore store)
{
    // Each function captures its own copy of the store, so the calls stay usable after the
    // argument is gone.
    return {[store] { return store.hasStoredKey(); }, [store] { return store.read(); },
            [store](const std::optional<QString>& key) { store.save(key); }};
}

} // namespace quillbrae
