/*
 * Opens a ZIP archive through the loaded document libraries and reads one member at a time into a
 * string. Reading goes in blocks of at most 64 KiB, checks for cancellation before each block, and
 * ends at the first read that returns zero bytes. The size bound is checked against the bytes read
 * so far, never against sizes the archive declares.
 */
#include "Citation/ZipArchive.h"

#include "Citation/OfficeDocumentError.h"
#include "Platform/Cancellation.h"
#include "Platform/DocumentLibraries.h"

#include <algorithm>

namespace quillbrae {
namespace {

constexpr std::size_t kInflateBlockSize = std::size_t{64} << 10;

} // namespace

ZipArchive ZipArchive::open(int descriptor)
{
    std::unique_ptr<ZipLibraryArchive> archive = DocumentLibraries::loaded().openZip(descriptor);
    if (!archive)
        throw OfficeDocumentError(OfficeDocumentError::Kind::damaged);
    return ZipArchive{std::move(archive)};
}

ZipArchive::ZipArchive(std::unique_ptr<ZipLibraryArchive> archive) : archive_(std::move(archive))
{
}

ZipArchive::~ZipArchive() = default;
ZipArchive::ZipArchive(ZipArchive&&) noexcept = default;
ZipArchive& ZipArchive::operator=(ZipArchive&&) noexcept = default;

bool ZipArchive::contains(const std::string& name) const
{
    return archive_->contains(name);
}

std::optional<std::string> ZipArchive::readMember(const std::string& name, std::size_t maximumBytes,
                                                  std::stop_token stopToken) const
{
    if (!archive_->contains(name))
        return std::nullopt;
    const std::unique_ptr<ZipLibraryMember> member = archive_->openMember(name);
    if (!member)
        throw OfficeDocumentError(OfficeDocumentError::Kind::damaged);

    std::string bytes;
    while (true) {
        throwIfCancelled(stopToken);
        const std::size_t offset = bytes.size();
        // One byte past the bound is enough to know the member is too large.
        const std::size_t wanted = std::min(kInflateBlockSize, maximumBytes + 1 - offset);
        bytes.resize(offset + wanted);
        const std::int64_t got = member->read(bytes.data() + offset, wanted);
        if (got < 0)
            throw OfficeDocumentError(OfficeDocumentError::Kind::damaged);
        // Shrinks the string back to the bytes actually produced, so unread space never ends up in
        // the result.
        bytes.resize(offset + static_cast<std::size_t>(got));
        if (bytes.size() > maximumBytes)
            throw OfficeDocumentError(OfficeDocumentError::Kind::tooLarge);
        // A read of zero bytes marks the end of the member.
        if (got == 0)
            return bytes;
    }
}

} // namespace quillbrae
