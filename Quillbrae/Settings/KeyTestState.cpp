/*
 * Turns the outcome of a key check into one of a fixed set of states, and gives each state the
 * sentence, symbol and colour the settings window shows. fromOutcome rethrows the captured
 * exception so it can sort it by type. A client error is sorted by its kind and HTTP status, a
 * transport error reads as unreachable, and anything else reads as failed. text, symbol and tone
 * each switch over the same kinds, so a new kind needs a case in each of them.
 */
#include "Settings/KeyTestState.h"

#include "Platform/AcademicClientError.h"
#include "Platform/HTTPTransportError.h"

#include <QCoreApplication>

namespace quillbrae {
namespace {

// Every sentence is looked up under one fixed translation context, whichever method asks for it.
QString translated(const char* text)
{
    return QCoreApplication::translate("quillbrae::KeyTestState", text);
}

} // namespace

KeyTestState KeyTestState::fromOutcome(const std::exception_ptr& error, const QString& vendor)
{
    // A null pointer means the check raised nothing, so the key counts as valid.
    if (!error)
        return {Kind::valid, vendor};
    try {
        std::rethrow_exception(error);
    } catch (const AcademicClientError& clientError) {
        switch (clientError.kind()) {
        case AcademicClientError::Kind::httpStatus: {
            // A status missing from the error reads as 0, which matches none of the checks below
            // and becomes a server error shown as HTTP 0.
            const std::int64_t code = clientError.statusCode().value_or(0);
            // Both of these codes mean the key itself was refused. A 404 means the key got through
            // but the model was not found. Any other code keeps its number, so 503 becomes
            // serverError with code 503.
            if (code == 401 || code == 403)
                return {Kind::rejected, vendor};
            if (code == 404)
                return {Kind::modelNotFound, vendor};
            return {Kind::serverError, vendor, code};
        }
        case AcademicClientError::Kind::notFound:
            return {Kind::modelNotFound, vendor};
        case AcademicClientError::Kind::parseFailed:
            return {Kind::unreadableResponse, vendor};
        }
    } catch (const HTTPTransportError&) {
        return {Kind::unreachable, vendor};
    } catch (...) {
        // The test reports every other failure as one it could not judge.
    }
    // Reached from the catch-all, and from a client error whose kind matches no case in the
    // switch.
    return {Kind::failed, vendor};
}

QString KeyTestState::text() const
{
    switch (kind) {
    case Kind::testing:
        return translated("Checking key…");
    case Kind::valid:
        return translated("Key valid");
    case Kind::modelNotFound:
        return translated("Key valid, but model not found");
    case Kind::rejected:
        return translated("Key rejected by %1").arg(vendor);
    case Kind::serverError:
        // The arguments fill the placeholders in order, for example the vendor's name and 503 give
        // "… returned an error (HTTP 503) — try again later".
        return translated("%1 returned an error (HTTP %2) — try again later").arg(vendor).arg(code);
    case Kind::unreachable:
        return translated("Couldn't reach %1 — check your connection").arg(vendor);
    case Kind::unreadableResponse:
        return translated("%1 responded, but Quillbrae couldn't read the result").arg(vendor);
    case Kind::failed:
        return translated("Quillbrae couldn't validate this key with %1").arg(vendor);
    }
    return {};
}

SystemSymbol KeyTestState::symbol() const
{
    switch (kind) {
    case Kind::testing:
        return SystemSymbol::clock;
    case Kind::valid:
        return SystemSymbol::checkmarkCircleFill;
    case Kind::modelNotFound:
        return SystemSymbol::questionmarkCircle;
    case Kind::rejected:
        return SystemSymbol::xmarkCircleFill;
    case Kind::serverError:
    case Kind::unreachable:
    case Kind::unreadableResponse:
    case Kind::failed:
        break;
    }
    // Server errors, unreachable hosts, unreadable replies and unjudged failures all share the
    // warning triangle.
    return SystemSymbol::exclamationmarkTriangle;
}

Tone KeyTestState::tone() const
{
    switch (kind) {
    case Kind::testing:
        return Tone::secondary;
    case Kind::valid:
        return Tone::green;
    case Kind::rejected:
        return Tone::destructive;
    case Kind::modelNotFound:
    case Kind::serverError:
    case Kind::unreachable:
    case Kind::unreadableResponse:
    case Kind::failed:
        break;
    }
    // A missing model counts among the warnings: the key works, but the setup still needs
    // attention.
    return Tone::orange;
}

} // namespace quillbrae
