#pragma once

#include <QString>

#include <exception>

namespace quillbrae {

// The sentence a user is shown for a failure of the scan, its bookmarks or its store. The core's
// errors carry no text; this is where the app words them.
QString localizedDescription(const std::exception& failure);

} // namespace quillbrae
