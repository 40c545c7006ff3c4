#pragma once

#include "Platform/UUID.h"

#include <string>

namespace quillbrae {

// What happened to one planned rename.
struct RenameResult {
    struct Outcome {
        enum class Kind {
            renamed, // the file carries the new name
            skippedExisting, // another entry already has the new name; nothing changed
            failed, // the rename did not happen; see the message
            cancelled, // the run was cancelled before this entry; nothing changed
        };

        Kind kind;
        // Only for failed: a fixed text below or the system's description of the error.
        std::string message;

        static Outcome renamed() { return {Kind::renamed, {}}; }
        static Outcome skippedExisting() { return {Kind::skippedExisting, {}}; }
        static Outcome failed(std::string message) { return {Kind::failed, std::move(message)}; }
        static Outcome cancelled() { return {Kind::cancelled, {}}; }

        // "renamed", "exists", "failed: " and the message, "cancelled".
        std::string label() const;

        friend bool operator==(const Outcome&, const Outcome&) = default;
    };

    static constexpr const char* destinationEscapesMessage = "destination escapes source folder";
    static constexpr const char* sourceEscapesMessage = "source escapes source folder";
    static constexpr const char* missingSourceMessage = "missing source";

    UUID itemID;
    std::string oldRelativePath;
    std::string newRelativePath;
    Outcome outcome;

    friend bool operator==(const RenameResult&, const RenameResult&) = default;
};

} // namespace quillbrae
