#pragma once

#include "Foundation/SystemSymbol.h"
#include "Resolution/SheetStyle.h"

#include <QString>

#include <cstdint>
#include <exception>

namespace quillbrae {

// The outcome of testing a stored provider key, and how the settings window shows it.
struct KeyTestState {
    enum class Kind { testing, valid, modelNotFound, rejected, serverError, unreachable, unreadableResponse, failed };

    Kind kind = Kind::testing;
    // The tested provider's name for people; unused by testing, valid and modelNotFound.
    QString vendor;
    // The HTTP status of a server error.
    std::int64_t code = 0;

    // What `validateKey` ended with: nothing (the key is valid) or the error it raised.
    static KeyTestState fromOutcome(const std::exception_ptr& error, const QString& vendor);

    QString text() const;
    SystemSymbol symbol() const;
    Tone tone() const;
};

} // namespace quillbrae
