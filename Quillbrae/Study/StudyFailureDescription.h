#pragma once

#include <QString>

#include <exception>

namespace quillbrae {

// The sentence the study side shows for a failure: the fixed message of the study workflow's and
// the synthesis dispatcher's refusals; for the errors of the study services, the PDF reader, the
// model server's exchange and the synthesis contract, which carry no text, a sentence of each case
// that says what went wrong; and the app's wording of store, bookmark and file failures.
QString studyFailureDescription(const std::exception& failure);

} // namespace quillbrae
