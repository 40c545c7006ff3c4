#pragma once

#include "Inventory/SkippedPath.h"
#include "Platform/SystemFileOperations.h"

#include <filesystem>
#include <string>
#include <vector>

namespace quillbrae {

// What a walk below one chosen folder found, in walk order: the regular files (by their paths
// relative to the folder, components joined by "/") and what it did not look into.
struct FolderWalk {
    std::vector<std::string> regularFiles;
    std::vector<SkippedPath> skippedPaths;

    // Walks every folder below `root` depth first. The chosen folder is followed when it is a
    // symbolic link (the user chose it); symbolic links found inside are never followed. Hidden
    // files and folders and the inside of package folders (a folder whose name says it is one
    // document, such as an .rtfd) are left out unlisted, as are symbolic links. FIFOs, devices and
    // sockets, names that are not valid UTF-8 and folders that cannot be opened or listed
    // (the root included, as SkippedPath::chosenFolder) are listed with their reasons. At most
    // three folders are open at any time, however deep the tree. Folders are opened through
    // `files`. Throws FolderScanError when an entry of a folder cannot be described.
    static FolderWalk below(const std::filesystem::path& root, FileOperations& files);
};

} // namespace quillbrae
