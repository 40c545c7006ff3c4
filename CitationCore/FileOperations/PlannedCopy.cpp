/*
 * Joins a copy's optional library sub-folder and its file name into one relative path.
 */
#include "FileOperations/PlannedCopy.h"

namespace quillbrae {

std::string PlannedCopy::destinationRelativePath() const
{
    return relativeDirectory ? *relativeDirectory + "/" + destinationFilename : destinationFilename;
}

} // namespace quillbrae
