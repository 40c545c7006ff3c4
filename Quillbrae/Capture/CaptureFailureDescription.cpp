/*
 * Turns exceptions from the capture road into sentences for the user. readFailureDescription tests
 * the failure's dynamic type in a fixed order: file errors, then fingerprinting errors, then any
 * std::system_error. captureFailureDescription gives its own sentences only for validation errors.
 * Both fall back to localizedDescription for anything else.
 */
#include "Capture/CaptureFailureDescription.h"

#include "Foundation/FailureDescription.h"

#include "Platform/RegularFileError.h"
#include "Platform/SHA256Error.h"
#include "Workbench/WorkbenchValidationError.h"

#include <QCoreApplication>

#include <system_error>

namespace quillbrae {

QString readFailureDescription(const std::exception& failure)
{
    // The order of checks matters: a failure that matches an earlier type never reaches a later
    // one, so the std::system_error case only sees failures of neither earlier type.
    if (const auto* file = dynamic_cast<const RegularFileError*>(&failure)) {
        switch (file->kind()) {
        case RegularFileError::Kind::openFailed:
            return withReason(QCoreApplication::translate("CaptureFailureDescription", "The file couldn’t be opened"),
                              file->errorNumber());
        // These kinds carry no error number; the sentence itself says why the contents were not
        // read.
        case RegularFileError::Kind::notRegularFile:
            return QCoreApplication::translate("CaptureFailureDescription",
                                               "It isn’t a regular file, so its contents weren’t read.");
        case RegularFileError::Kind::kernelFile:
            return QCoreApplication::translate(
                "CaptureFailureDescription",
                "It’s a file the system makes up as it is read, so its contents weren’t read.");
        case RegularFileError::Kind::readFailed:
            return withReason(QCoreApplication::translate("CaptureFailureDescription", "The file couldn’t be read"),
                              file->errorNumber());
        }
    }
    // A RegularFileError whose kind the switch above does not list returns nothing there and goes
    // on to the checks below.
    if (const auto* hashing = dynamic_cast<const SHA256Error*>(&failure)) {
        switch (hashing->kind()) {
        case SHA256Error::Kind::readFailed:
            return withReason(QCoreApplication::translate("CaptureFailureDescription", "The file couldn’t be read"),
                              hashing->errorNumber());
        case SHA256Error::Kind::longerThanReported:
            return QCoreApplication::translate("CaptureFailureDescription",
                                               "It grew while it was read, so its fingerprint wasn’t computed.");
        // digestFailed, and any kind not listed, leaves the switch and gets the general sentence
        // after it.
        case SHA256Error::Kind::digestFailed:
            break;
        }
        return QCoreApplication::translate("CaptureFailureDescription", "Its fingerprint couldn’t be computed.");
    }
    // Only the code's value is handed to withReason; its category is not passed on.
    if (const auto* system = dynamic_cast<const std::system_error*>(&failure))
        return withReason(QCoreApplication::translate("CaptureFailureDescription", "Its details couldn’t be read"),
                          system->code().value());
    return localizedDescription(failure);
}

QString captureFailureDescription(const std::exception& failure)
{
    if (const auto* invalid = dynamic_cast<const WorkbenchValidationError*>(&failure)) {
        switch (invalid->kind()) {
        case WorkbenchValidationError::Kind::invalidSourceReference:
            return QCoreApplication::translate(
                "CaptureFailureDescription",
                "One of the links isn’t a web address (http or https), so nothing was captured.");
        case WorkbenchValidationError::Kind::invalidCaptureItem:
            return QCoreApplication::translate("CaptureFailureDescription",
                                               "One of the items has no name, so nothing was captured.");
        // Any other validation kind gets the general refusal rather than a specific cause.
        default:
            return QCoreApplication::translate("CaptureFailureDescription", "These items couldn’t be captured.");
        }
    }
    return localizedDescription(failure);
}

} // namespace quillbrae
