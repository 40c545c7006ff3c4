#pragma once

#include "Platform/UUID.h"

#include <optional>
#include <string>

namespace quillbrae {

// What happened to one planned copy. Carries the plan's file name and folder whatever the outcome.
struct ConsolidationResult {
    struct Outcome {
        enum class Kind {
            copied, // copied and verified
            skippedDuplicate, // the plan marks the item a duplicate; nothing was copied
            skippedExisting, // something exists at the destination; nothing was copied or changed
            failed, // no verified copy was made; see the message
            cancelled, // the run was cancelled before or during this copy; nothing was left behind
        };

        Kind kind;
        // Only for failed: a fixed text below or the system's description of the error.
        std::string message;

        static Outcome copied() { return {Kind::copied, {}}; }
        static Outcome skippedDuplicate() { return {Kind::skippedDuplicate, {}}; }
        static Outcome skippedExisting() { return {Kind::skippedExisting, {}}; }
        static Outcome failed(std::string message) { return {Kind::failed, std::move(message)}; }
        static Outcome cancelled() { return {Kind::cancelled, {}}; }

        // "copied", "duplicate", "exists", "failed: " and the message, "cancelled".
        std::string label() const;

        friend bool operator==(const Outcome&, const Outcome&) = default;
    };

    static constexpr const char* missingSourceMessage = "missing source";
    static constexpr const char* destinationEscapesMessage = "destination escapes library";
    static constexpr const char* sourceEscapesMessage = "source escapes source folder";
    static constexpr const char* sourceNotRegularFileMessage = "source is not a regular file";
    static constexpr const char* verificationMismatchMessage = "verification mismatch";

    UUID itemID;
    std::string destinationFilename;
    std::optional<std::string> relativeDirectory;
    Outcome outcome;

    friend bool operator==(const ConsolidationResult&, const ConsolidationResult&) = default;
};

} // namespace quillbrae
