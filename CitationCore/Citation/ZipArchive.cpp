#include "Citation/ZipArchive.h"

#include "Citation/OfficeDocumentError.h"
#include "Platform/Cancellation.h"

#include <zip.h>

#include <algorithm>

#include <fcntl.h>
#include <unistd.h>

namespace quillbrae {
namespace {

constexpr std::size_t kInflateBlockSize = std::size_t{64} << 10;

struct MemberCloser {
    void operator()(zip_file_t* member) const noexcept { zip_fclose(member); }
};

} // namespace

void ZipArchive::Closer::operator()(zip* archive) const noexcept
{
    // Opened read-only, so discarding loses nothing.
    zip_discard(archive);
}

ZipArchive ZipArchive::open(int descriptor)
{
    const int duplicate = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
    if (duplicate < 0)
        throw OfficeDocumentError(OfficeDocumentError::Kind::damaged);
    int error = 0;
    // On success the archive owns the duplicate and closes it.
    zip* archive = zip_fdopen(duplicate, ZIP_CHECKCONS, &error);
    if (archive == nullptr) {
        ::close(duplicate);
        throw OfficeDocumentError(OfficeDocumentError::Kind::damaged);
    }
    return ZipArchive{archive};
}

bool ZipArchive::contains(const std::string& name) const
{
    return zip_name_locate(archive_.get(), name.c_str(), 0) >= 0;
}

std::optional<std::string> ZipArchive::readMember(const std::string& name, std::size_t maximumBytes,
                                                  std::stop_token stopToken) const
{
    const zip_int64_t index = zip_name_locate(archive_.get(), name.c_str(), 0);
    if (index < 0)
        return std::nullopt;
    const std::unique_ptr<zip_file_t, MemberCloser> member{
        zip_fopen_index(archive_.get(), static_cast<zip_uint64_t>(index), 0)};
    if (!member)
        throw OfficeDocumentError(OfficeDocumentError::Kind::damaged);

    std::string bytes;
    while (true) {
        throwIfCancelled(stopToken);
        const std::size_t offset = bytes.size();
        // One byte past the bound is enough to know the member is too large.
        const std::size_t wanted = std::min(kInflateBlockSize, maximumBytes + 1 - offset);
        bytes.resize(offset + wanted);
        const zip_int64_t got = zip_fread(member.get(), bytes.data() + offset, wanted);
        if (got < 0)
            throw OfficeDocumentError(OfficeDocumentError::Kind::damaged);
        bytes.resize(offset + static_cast<std::size_t>(got));
        if (bytes.size() > maximumBytes)
            throw OfficeDocumentError(OfficeDocumentError::Kind::tooLarge);
        if (got == 0)
            return bytes;
    }
}

} // namespace quillbrae
