#pragma once

#include <QString>

#include <exception>

namespace quillbrae {

// The sentence a user is shown when profiling a dataset version fails: the local-analysis
// service's own sentences for its failures, and the app's general wording (Foundation) for
// everything else, such as a failed save or a version that is not accepted.
QString localizedAnalysisDescription(const std::exception& failure);

} // namespace quillbrae
