#pragma once

#include <QString>

#include <exception>

namespace quillbrae {

// The sentence an export's failure is shown with: the fixed sentences of the export's own errors,
// the system's description of a file-system failure, for a chart that cannot be drawn what stops
// it and what to do (the field with blank cells and the filter that leaves them out, the mapping to
// choose), the studio's sentence for a specification that does not fit, and the generic
// description for the rest. A destination that appears while the file is written is reported like
// one that was there before. The preview says why it cannot draw a chart in the same words.
QString exportFailureDescription(const std::exception& failure);

} // namespace quillbrae
