#pragma once

#include "Platform/RegularFile.h"

#include <QString>

#include <filesystem>

namespace quillbrae {

// Opens a document's file inside its source folder and nowhere else. The path is first checked as
// text: the folder and the folder with the document's relative path appended are standardized
// ("." removed, ".." folded into its parent, a trailing "/" dropped), and the file's path must
// begin with the folder's followed by "/". The file is then opened by walking down from the
// folder one component at a time without following any symbolic link, so a link inside the folder
// cannot lead out of it; the descriptor returned is what the caller hashes and reads.
class StudySourceLocator {
public:
    // Throws StudyArtifactServiceError(sourceOutsideRoot) for a path that leaves the folder, names
    // the folder itself, or passes a symbolic link; FileOperationError when the folder or a folder
    // on the way cannot be opened; RegularFileError when the file cannot be opened or is no regular
    // file.
    static RegularFile open(const std::filesystem::path& root, const QString& relativePath);
};

} // namespace quillbrae
