#pragma once

#include <QString>

#include <string>

namespace quillbrae {

// Creates the file or replaces what it held, in one plain write: the save panel has asked before an
// existing file was chosen. Throws FileOperationError.
void writeExportFile(const QString& path, const std::string& text);

} // namespace quillbrae
