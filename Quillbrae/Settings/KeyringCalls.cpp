#include "Settings/KeyringCalls.h"

namespace quillbrae {

KeyringChange KeyringCalls::change(const std::optional<QString>& key) const
{
    KeyringChange outcome;
    try {
        save(key);
    } catch (const APIKeyMutationError& error) {
        outcome.failure = error;
    }
    // Asked either way: a failed removal may still have left no key, a failed save an older one.
    outcome.hasStoredKey = hasStoredKey();
    return outcome;
}

KeyringCalls KeyringCalls::of(APIKeyStore store)
{
    return {[store] { return store.hasStoredKey(); }, [store] { return store.read(); },
            [store](const std::optional<QString>& key) { store.save(key); }};
}

} // namespace quillbrae
