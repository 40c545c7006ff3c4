/*
 * Builds the two kinds of Ollama manager error with their user-facing texts. Equality looks only
 * at the kind and the payload, never at the description.
 */
#include "Providers/OllamaManagerError.h"

#include "Platform/Text.h"

#include <utility>

namespace quillbrae {

OllamaManagerError::OllamaManagerError(Kind kind, std::string payload, std::string description)
    : kind_(kind), payload_(std::move(payload)), description_(std::move(description))
{
}

OllamaManagerError OllamaManagerError::pullFailed(std::string message)
{
    // The reason is used twice: as the payload and as the end of the message shown to the user.
    std::string description = "Ollama couldn't download the model: " + message;
    return {Kind::pullFailed, std::move(message), std::move(description)};
}

OllamaManagerError OllamaManagerError::modelLoadTimedOut(std::string model)
{
    std::string description = "The local model " + model
        + " didn't finish loading in time \u2014 it may still be loading. Wait a minute and try again.";
    return {Kind::modelLoadTimedOut, std::move(model), std::move(description)};
}

bool operator==(const OllamaManagerError& lhs, const OllamaManagerError& rhs)
{
    // The descriptions are not compared. Payloads are compared with canonicallyEquivalent rather
    // than byte for byte.
    return lhs.kind_ == rhs.kind_ && canonicallyEquivalent(lhs.payload_, rhs.payload_);
}

} // namespace quillbrae
