#pragma once

#include <QString>

#include <exception>

namespace quillbrae {

// The sentences the capture road shows for its failures. None of them names a path: a capture
// batch and the phase of the drop shelf never hold one.

// Why one local item could not be examined or fingerprinted.
QString readFailureDescription(const std::exception& failure);

// Why a whole capture was refused, in practice because its batch failed validation.
QString captureFailureDescription(const std::exception& failure);

} // namespace quillbrae
