#pragma once

#include <exception>
#include <string>

namespace quillbrae {

// The Ollama model manager's own failures. Unlike the core's other errors it carries the text shown
// to the user, because part of it is Ollama's own message.
class OllamaManagerError final : public std::exception {
public:
    enum class Kind {
        pullFailed, // payload: the reason, Ollama's or ours
        modelLoadTimedOut, // payload: the model name
    };

    static OllamaManagerError pullFailed(std::string message);
    static OllamaManagerError modelLoadTimedOut(std::string model);

    Kind kind() const noexcept { return kind_; }
    const std::string& payload() const noexcept { return payload_; }
    // The message shown to the user.
    const std::string& errorDescription() const noexcept { return description_; }
    const char* what() const noexcept override { return description_.c_str(); }

    // Same kind with the same payload.
    friend bool operator==(const OllamaManagerError& lhs, const OllamaManagerError& rhs);

private:
    OllamaManagerError(Kind kind, std::string payload, std::string description);

    Kind kind_;
    std::string payload_;
    std::string description_;
};

} // namespace quillbrae
