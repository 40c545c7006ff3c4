#pragma once

#include "Platform/RawValues.h"

#include <QString>

#include <array>
#include <exception>
#include <string_view>

namespace quillbrae {

// Why evidence was not sent to a model. Each refusal has a fixed sentence for the user.
class ModelSynthesisDispatchError final : public std::exception {
public:
    enum class Kind {
        onlineDisabled,
        perRunConsentRequired, // the request differs from the one the user confirmed
        keyRequired, // also a hosted configuration that is gone when the run starts
        // the local configuration the user confirmed is gone from the settings when the run starts
        localConfigurationUnavailable,
    };

    explicit ModelSynthesisDispatchError(Kind kind) noexcept : kind_(kind) { }

    Kind kind() const noexcept { return kind_; }
    const char* what() const noexcept override;
    QString message() const;

    friend bool operator==(const ModelSynthesisDispatchError&, const ModelSynthesisDispatchError&) = default;

private:
    Kind kind_;
};

template <>
struct RawValues<ModelSynthesisDispatchError::Kind> {
    static constexpr std::array<std::string_view, 4> names{"onlineDisabled", "perRunConsentRequired", "keyRequired",
                                                           "localConfigurationUnavailable"};
};

} // namespace quillbrae
