/*
 * Gives each ModelSynthesisDispatchError kind two texts. what() returns a stable identifier built
 * by errorCaseName from the class name and the kind. message() returns a translated sentence for
 * the user.
 */
#include "Study/ModelSynthesisDispatchError.h"

#include "Platform/ErrorCaseName.h"

#include <QCoreApplication>

namespace quillbrae {

const char* ModelSynthesisDispatchError::what() const noexcept
{
    // The identifier joins the class name and the kind's raw name with a dot; the tests expect
    // "ModelSynthesisDispatchError.localConfigurationUnavailable" for that kind.
    return errorCaseName<"ModelSynthesisDispatchError">(kind_);
}

QString ModelSynthesisDispatchError::message() const
{
    switch (kind_) {
    case Kind::onlineDisabled:
        return QCoreApplication::translate("ModelSynthesisDispatchError", "Online lookups are disabled in Settings.");
    case Kind::perRunConsentRequired:
        return QCoreApplication::translate(
            "ModelSynthesisDispatchError",
            "Review and confirm this provider, model, and exact evidence selection before sending.");
    case Kind::keyRequired:
        return QCoreApplication::translate("ModelSynthesisDispatchError",
                                           "This hosted provider has no API key in Keychain.");
    case Kind::localConfigurationUnavailable:
        return QCoreApplication::translate("ModelSynthesisDispatchError",
                                           "The local synthesis server is no longer configured in Settings.");
    }
    // Reached only for a value outside the four enumerators, which then gets an empty string.
    return {};
}

} // namespace quillbrae
