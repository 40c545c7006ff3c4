#pragma once

#include "Citation/DocumentDescriptor.h"
#include "Inventory/DocumentTypePolicy.h"
#include "Inventory/FolderScanResult.h"

#include <filesystem>
#include <stop_token>
#include <vector>

namespace quillbrae {

// Turns one source the user chose (a folder, or a single file) into fingerprinted documents.
//
// A folder is walked deeply without following any symbolic link; hidden files and folders and the
// inside of package folders (a folder whose name says it is one document, such as an .rtfd) are
// left out unlisted, as are symbolic links. Every regular file whose content type makes a document
// is hashed, several at a time; the rest is listed with the reason it was skipped. Every scan gives
// every document a new identifier.
class FolderInventory {
public:
    explicit FolderInventory(DocumentTypePolicy policy = {});

    // The folder that the scan's relative paths start from: the parent of a chosen regular file
    // (not a symbolic link), otherwise the chosen path itself.
    static std::filesystem::path scanRoot(const std::filesystem::path& chosen);

    // The documents only.
    std::vector<DocumentDescriptor> scan(const std::filesystem::path& root, std::stop_token stopToken) const;

    // A root that cannot be opened as a folder (missing, a symbolic link) gives an empty result;
    // folders below it that cannot be opened are passed over. A cancelled scan is no error: the
    // files whose hashes it stopped come back as skipped. Throws FolderScanError when an entry of
    // a folder cannot be described.
    FolderScanResult scanIncludingSkipped(const std::filesystem::path& root, std::stop_token stopToken) const;

private:
    DocumentTypePolicy policy_;
};

} // namespace quillbrae
