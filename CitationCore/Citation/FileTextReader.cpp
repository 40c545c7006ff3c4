/*
 * Reads at most maximumByteCount bytes from the start of a regular file and decodes them to text.
 * Failures to open or read the file, and bytes that no decoder accepts, become ExtractionError
 * unreadable; CancellationError from the read is not caught and passes out.
 */
#include "Citation/FileTextReader.h"

#include "Citation/ExtractionError.h"
#include "Platform/RegularFile.h"
#include "Platform/RegularFileError.h"
#include "Platform/TextDecoding.h"

#include <optional>

namespace quillbrae {

std::string FileTextReader::readText(const std::filesystem::path& file, std::stop_token stopToken)
{
    std::string bytes;
    try {
        // One byte past the bound tells a file that is longer than the bound.
        bytes = RegularFile::open(file).readPrefix(maximumByteCount + 1, stopToken);
    } catch (const RegularFileError&) {
        throw ExtractionError{ExtractionError::Kind::unreadable};
    }
    // For example, a file of maximumByteCount + 5 bytes yields maximumByteCount + 1 bytes here, so
    // cut is true and the extra byte is dropped; a file of exactly maximumByteCount bytes is not
    // cut.
    const bool cut = bytes.size() > maximumByteCount;
    if (cut)
        bytes.resize(maximumByteCount);
    // A cut file may end partway through a multi-byte sequence, so it goes to decodeFileTextPrefix
    // rather than decodeFileText.
    std::optional<DecodedText> decoded = cut ? decodeFileTextPrefix(bytes) : decodeFileText(bytes);
    if (!decoded)
        throw ExtractionError{ExtractionError::Kind::unreadable};
    return std::move(decoded->text);
}

} // namespace quillbrae
