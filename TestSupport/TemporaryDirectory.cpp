/*
 * Creates and removes the scratch folder and moves whole files between disk and strings.
 * writeFiles lays a FileTree out below a root and filesBelow reads one back, so a test can set up
 * a folder, run code on it and compare what is there as one map.
 */
#include "TemporaryDirectory.h"

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <system_error>

#include <stdlib.h>

namespace quillbrae::testing {

TemporaryDirectory::TemporaryDirectory()
{
    // mkdtemp replaces the trailing XXXXXX of the buffer in place, so after the call the pattern
    // string itself is the created folder's path; data() gives the writable buffer it needs.
    std::string pattern = (std::filesystem::temp_directory_path() / "quillbrae-test-XXXXXX").string();
    // On failure mkdtemp sets errno, which the system_error carries as its reason.
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::system_error(errno, std::generic_category(), "mkdtemp");
    path_ = pattern;
}

TemporaryDirectory::~TemporaryDirectory()
{
    // The error-code overload keeps the destructor from throwing when removal fails or the folder
    // is already gone.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

void writeFile(const std::filesystem::path& path, std::string_view bytes)
{
    // trunc drops any earlier content; a failed write only shows when the flush reports the
    // stream's state.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!file.flush())
        throw std::runtime_error("cannot write " + path.string());
}

std::string readFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::runtime_error("cannot read " + path.string());
    // Sized first and read at once, so that a large input is held once rather than grown by
    // doubling; a file whose size is not known ahead (those of /proc) is read on to its end.
    std::string bytes(std::filesystem::file_size(path), '\0');
    file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(file.gcount()));
    // The short read set eofbit and failbit; clearing them lets the iterators read on past the
    // size that was reported.
    file.clear();
    bytes.append(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return bytes;
}

void writeFiles(const std::filesystem::path& root, const FileTree& files)
{
    for (const auto& [relativePath, content] : files) {
        // For a top-level name such as "a.txt" the parent is the root itself, which
        // create_directories accepts as already there.
        std::filesystem::create_directories((root / relativePath).parent_path());
        writeFile(root / relativePath, content);
    }
}

FileTree filesBelow(const std::filesystem::path& root)
{
    FileTree files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        // is_regular_file follows links, so the symlink check is what keeps a link to a file out;
        // keys are relative to the root, e.g. "sub/x.txt".
        if (entry.is_regular_file() && !entry.is_symlink())
            files.emplace(entry.path().lexically_relative(root).string(), readFile(entry.path()));
    }
    return files;
}

} // namespace quillbrae::testing
