#include "Study/ModelSynthesisDispatchError.h"

#include "Platform/ErrorCaseName.h"

namespace quillbrae {

const char* ModelSynthesisDispatchError::what() const noexcept
{
    return errorCaseName<"ModelSynthesisDispatchError">(kind_);
}

QString ModelSynthesisDispatchError::message() const
{
    switch (kind_) {
    case Kind::onlineDisabled:
        return QStringLiteral("Online lookups are disabled in Settings.");
    case Kind::perRunConsentRequired:
        return QStringLiteral("Review and confirm this provider, model, and exact evidence selection before sending.");
    case Kind::keyRequired:
        return QStringLiteral("This hosted provider has no API key in Keychain.");
    case Kind::localConfigurationUnavailable:
        return QStringLiteral("The local synthesis server is no longer configured in Settings.");
    }
    return {};
}

} // namespace quillbrae
