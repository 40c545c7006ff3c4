/*
 * Opens ZIP archives for reading through libzip and serves their entries as streams behind the
 * module's ZipLibraryArchive and ZipLibraryMember interfaces. openZip works on a close-on-exec
 * duplicate of the caller's descriptor, so the archive owns and closes its own copy. openMember
 * looks an entry up by exact name and opens it as a member whose reads go straight to zip_fread.
 * Each wrapper releases its libzip handle in its destructor and cannot be copied, so each handle
 * is released once.
 */
#include "DocumentLibraries/DocumentLibraryModule.h"

#include <zip.h>

#include <fcntl.h>
#include <unistd.h>

namespace quillbrae {
namespace {

class LibzipMember final : public ZipLibraryMember {
public:
    explicit LibzipMember(zip_file_t* member) : member_(member) { }
    ~LibzipMember() override { zip_fclose(member_); }
    LibzipMember(const LibzipMember&) = delete;
    LibzipMember& operator=(const LibzipMember&) = delete;

    // Passes zip_fread's answer through: the bytes read, 0 at the end of the entry, -1 on error.
    std::int64_t read(char* bytes, std::size_t count) override { return zip_fread(member_, bytes, count); }

private:
    zip_file_t* member_;
};

class LibzipArchive final : public ZipLibraryArchive {
public:
    explicit LibzipArchive(zip* archive) : archive_(archive) { }
    // Opened read-only, so discarding loses nothing.
    ~LibzipArchive() override { zip_discard(archive_); }
    LibzipArchive(const LibzipArchive&) = delete;
    LibzipArchive& operator=(const LibzipArchive&) = delete;

    bool contains(const std::string& name) const override { return zip_name_locate(archive_, name.c_str(), 0) >= 0; }

    std::unique_ptr<ZipLibraryMember> openMember(const std::string& name) const override
    {
        const zip_int64_t index = zip_name_locate(archive_, name.c_str(), 0);
        if (index < 0)
            return nullptr;
        zip_file_t* const member = zip_fopen_index(archive_, static_cast<zip_uint64_t>(index), 0);
        if (!member)
            return nullptr;
        return std::make_unique<LibzipMember>(member);
    }

private:
    zip* archive_;
};

} // namespace

std::unique_ptr<ZipLibraryArchive> DocumentLibraryModule::openZip(int descriptor) const
{
    const int duplicate = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
    if (duplicate < 0)
        return nullptr;
    int error = 0;
    // On success the archive owns the duplicate and closes it.
    zip* const archive = zip_fdopen(duplicate, ZIP_CHECKCONS, &error);
    if (archive == nullptr) {
        ::close(duplicate);
        return nullptr;
    }
    return std::make_unique<LibzipArchive>(archive);
}

} // namespace quillbrae
