#pragma once

#include <exception>

namespace quillbrae {

// Text recognition could not be performed: no recogniser model is installed for the requested
// languages (or none was requested), the engine would not start, or it failed on the image.
class TextRecognitionError final : public std::exception {
public:
    enum class Kind { unsupportedLanguages, engineUnavailable, recognitionFailed };

    explicit TextRecognitionError(Kind kind) noexcept : kind_(kind) { }

    Kind kind() const noexcept { return kind_; }
    const char* what() const noexcept override;

private:
    Kind kind_;
};

} // namespace quillbrae
