#pragma once

#include <QString>

#include <exception>

namespace quillbrae {

// The sentence a user is shown when an import or its acceptance fails: the import's own wording
// for the readers' errors, the file checks and the app's import errors, and the app's general
// wording (Foundation) for everything else, such as a failed save.
QString localizedImportDescription(const std::exception& failure);

} // namespace quillbrae
