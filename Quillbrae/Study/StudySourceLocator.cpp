/*
 * Checks the path as text first, on standardized paths, and only then walks down through
 * SystemFileOperations. When that walk meets an escape or a link, the refusal is recast as
 * sourceOutsideRoot.
 */
#include "Study/StudySourceLocator.h"

#include "Platform/RegularFileError.h"
#include "Platform/SystemFileOperations.h"
#include "Study/StudyArtifactServiceError.h"

#include <cerrno>

namespace quillbrae {
namespace {

// lexically_normal keeps a trailing "/", so "/data/papers/sub/../" becomes "/data/papers/"; the
// loop then drops the "/" but leaves a lone "/" as it is.
std::string standardized(const std::string& path)
{
    std::string text = std::filesystem::path(path).lexically_normal().native();
    while (text.size() > 1 && text.ends_with('/'))
        text.pop_back();
    return text;
}

[[noreturn]] void refuse()
{
    throw StudyArtifactServiceError(StudyArtifactServiceError::Kind::sourceOutsideRoot);
}

} // namespace

RegularFile StudySourceLocator::open(const std::filesystem::path& root, const QString& relativePath)
{
    const std::string rootPath = standardized(root.native());
    // Appended as text, as a path component would be: a leading "/" does not replace the folder.
    const std::string sourcePath = standardized(rootPath + "/" + relativePath.toStdString());
    // The root "/" already ends in "/", so its prefix stays "/" rather than becoming "//".
    const std::string prefix = rootPath.ends_with('/') ? rootPath : rootPath + "/";
    // The size test refuses a path that is exactly the prefix, which would name the folder itself.
    if (!sourcePath.starts_with(prefix) || sourcePath.size() == prefix.size())
        refuse();
    const std::optional<RelativePath> below = RelativePath::parse(std::string_view(sourcePath).substr(prefix.size()));
    if (!below)
        refuse();

    SystemFileOperations operations;
    const FileDescriptor folder = operations.openFolder(rootPath);
    FileDescriptor containing;
    try {
        // Only escapesRoot is recast as a refusal; every other folder error keeps its own type.
        containing = operations.openContainingFolder(folder.get(), *below, /*createMissing=*/false);
    } catch (const FileOperationError& error) {
        if (error.kind() == FileOperationError::Kind::escapesRoot)
            refuse();
        throw;
    }
    try {
        return RegularFile::openAt(containing.get(), below->name());
    } catch (const RegularFileError& error) {
        // The file's own name is a symbolic link.
        if (error.kind() == RegularFileError::Kind::openFailed && error.errorNumber() == ELOOP)
            refuse();
        throw;
    }
}

} // namespace quillbrae
