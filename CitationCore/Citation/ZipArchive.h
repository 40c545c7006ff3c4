#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

namespace quillbrae {

class ZipLibraryArchive;

// A ZIP archive (the container of .docx and .odt documents) read through libzip, in the document
// libraries' module, from a file the caller opened. Members are inflated with a bound counted on the bytes actually
// produced, since the sizes an archive declares can lie.
class ZipArchive {
public:
    // Reads the archive in the open file `descriptor` (the archive uses a duplicate of its own).
    // Throws OfficeDocumentError damaged when the file is not a readable ZIP archive, and
    // LibraryModuleError when the module cannot be loaded.
    static ZipArchive open(int descriptor);

    ~ZipArchive();
    ZipArchive(ZipArchive&&) noexcept;
    ZipArchive& operator=(ZipArchive&&) noexcept;

    bool contains(const std::string& name) const;

    // The inflated bytes of the member `name`, absent when there is none. Throws OfficeDocumentError
    // tooLarge once more than `maximumBytes` come out, damaged when the member cannot be inflated
    // (broken, encrypted or failing its checksum), CancellationError when stopped.
    std::optional<std::string> readMember(const std::string& name, std::size_t maximumBytes,
                                          std::stop_token stopToken) const;

private:
    explicit ZipArchive(std::unique_ptr<ZipLibraryArchive> archive);

    std::unique_ptr<ZipLibraryArchive> archive_;
};

} // namespace quillbrae
