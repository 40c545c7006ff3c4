#pragma once

#include <QString>

#include <exception>

namespace quillbrae {

// The sentence a user is shown for a failure of the scan, its bookmarks or its store. The core's
// errors carry no text; this is where the app words them.
QString localizedDescription(const std::exception& failure);

// "Sentence (the system's reason)." for a failed system call's errno, or "Sentence." without one.
QString withReason(const QString& sentence, int errorNumber);

} // namespace quillbrae
