#pragma once

#include <QString>

#include <exception>

namespace quillbrae {

// The sentence the study side shows for a failure: the fixed message of the study workflow's and
// the synthesis dispatcher's refusals, the app's wording of store, bookmark and file failures, and
// for the errors of the study services and of the synthesis contract, transport and client, which
// carry no text, the generic sentence.
QString studyFailureDescription(const std::exception& failure);

} // namespace quillbrae
