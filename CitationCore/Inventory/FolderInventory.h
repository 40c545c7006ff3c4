#pragma once

#include "Citation/DocumentDescriptor.h"
#include "Inventory/DocumentTypePolicy.h"
#include "Inventory/FolderScanResult.h"
#include "Inventory/SkippedPath.h"
#include "Platform/SystemFileOperations.h"
#include "Platform/UniformType.h"

#include <filesystem>
#include <memory>
#include <stop_token>
#include <variant>
#include <vector>

namespace quillbrae {

// Turns one source the user chose (a folder, or a single file) into fingerprinted documents.
//
// A folder is walked deeply (FolderWalk): a chosen folder that is a symbolic link is followed, no
// link inside it is; hidden files and folders and the inside of package folders are left out
// unlisted, as are symbolic links. Every regular file whose content type makes a document that an
// extractor of the standard registry reads is hashed, several at a time; a file whose name has no
// extension counts as plain text when its first bytes read as text. The rest, and every folder
// that cannot be read, is listed with the reason it was skipped. Every scan gives every document a
// new identifier.
class FolderInventory {
public:
    // Folders are opened through `files`.
    explicit FolderInventory(DocumentTypePolicy policy = {},
                             std::shared_ptr<FileOperations> files = std::make_shared<SystemFileOperations>());

    // The folder that the scan's relative paths start from: the parent of a chosen regular file
    // (not a symbolic link), otherwise the chosen path itself.
    static std::filesystem::path scanRoot(const std::filesystem::path& chosen);

    // The documents only.
    std::vector<DocumentDescriptor> scan(const std::filesystem::path& root, std::stop_token stopToken) const;

    // A root that cannot be opened as a folder (missing, a link to a file, no permission) gives no
    // documents and itself as skipped (SkippedPath::chosenFolder); so does every folder below it
    // that cannot be opened, under its relative path. A cancelled scan is no error: the files whose
    // hashes it stopped come back as skipped. Throws FolderScanError when an entry of a folder
    // cannot be described.
    FolderScanResult scanIncludingSkipped(const std::filesystem::path& root, std::stop_token stopToken) const;

    // How a file of this type is taken: its category when the policy makes it a document and the
    // extractor the standard registry chooses for that category reads it; else why it is skipped.
    std::variant<DocumentCategory, SkipReason> admission(const UniformType& type) const;

private:
    DocumentTypePolicy policy_;
    std::shared_ptr<FileOperations> files_;
};

} // namespace quillbrae
