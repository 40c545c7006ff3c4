#pragma once

#include "Foundation/APIKeyStore.h"

#include <QString>

#include <functional>
#include <optional>

namespace quillbrae {

// What a change of a key in the keyring came to: whether a key is stored afterwards, and why the
// change failed when it did.
struct KeyringChange {
    bool hasStoredKey = false;
    std::optional<APIKeyMutationError> failure;

    // Whether the change did what was asked: a key stored after a save (`saved`), none after a
    // removal.
    bool succeeded(bool saved) const;
    // The sentence the settings show for the change: the failure's own, `done` when it did what
    // was asked, else what the keyring's answer says instead.
    QString message(bool saved, const QString& done) const;
};

// What the settings wait for from the keyring, and the status line they show meanwhile.
enum class KeyringWait { none, checking, saving, removing };
QString keyringWaitText(KeyringWait wait);

// The keyring calls the settings make for one API key. Each blocks for as long as the keyring
// takes to answer, so the settings make them on a pool thread and show that they are waiting. The
// app's calls go to the key's APIKeyStore; a test may script a keyring that answers when it says.
struct KeyringCalls {
    // Whether the key exists and can be reached without any prompt; never fails.
    std::function<bool()> hasStoredKey;
    // The stored key, or none; never fails.
    std::function<std::optional<QString>()> read;
    // Stores the key, or removes it for none; throws APIKeyMutationError.
    std::function<void(const std::optional<QString>& key)> save;

    // Saves the key (removes it for none), then asks whether one is stored. Blocks.
    KeyringChange change(const std::optional<QString>& key) const;

    // The calls of one store of the Secret Service.
    static KeyringCalls of(APIKeyStore store);
};

} // namespace quillbrae
