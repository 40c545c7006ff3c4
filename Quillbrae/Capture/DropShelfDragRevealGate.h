#pragma once

#include "Platform/UUID.h"

#include <optional>

namespace quillbrae {

// The token of the drag whose delayed reveal may still fire: a drag that entered the drop shelf
// gets a fresh token, and a reveal fires only while the gate still holds the token it was given,
// so a reveal overtaken by the drag's end or by a newer drag does nothing.
class DropShelfDragRevealGate {
public:
    // Stores a new token and gives it.
    UUID begin()
    {
        activeToken_ = UUID::random();
        return *activeToken_;
    }
    void cancel() { activeToken_.reset(); }
    bool matches(const UUID& token) const { return activeToken_ == token; }
    const std::optional<UUID>& activeToken() const { return activeToken_; }

private:
    std::optional<UUID> activeToken_;
};

} // namespace quillbrae
