/*
 * Passes the path as a string to the loaded document libraries' image-property reader.
 */
#include "Citation/ImagePropertyReader.h"

#include "Platform/DocumentLibraries.h"

namespace quillbrae {

ImageProperties ImagePropertyReader::read(const std::filesystem::path& path)
{
    return DocumentLibraries::loaded().readImageProperties(path.string());
}

} // namespace quillbrae
