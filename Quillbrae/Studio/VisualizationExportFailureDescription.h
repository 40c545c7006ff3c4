#pragma once

#include <QString>

#include <exception>

namespace quillbrae {

// The sentence an export's failure is shown with: the fixed sentences of the export's own errors,
// the system's description of a file-system failure, and the generic description for the rest (the
// scene builder's errors have no sentence of their own). A destination that appears while the
// file is written is reported like one that was there before.
QString exportFailureDescription(const std::exception& failure);

} // namespace quillbrae
