#pragma once

#include <QString>

#include <exception>

namespace quillbrae {

// The sentence the studio's alert shows for a failure to open, rebind or save a visualization, and
// that any other view shows for a failed operation on a saved visualization. The errors of the
// studio, of chart specifications and of the binding between a saved visualization and its dataset
// version carry no text of their own; each is worded here, naming the field or channel at fault.
// Failures of the store keep the app's usual sentences.
QString studioFailureDescription(const std::exception& failure);

} // namespace quillbrae
