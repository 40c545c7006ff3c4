#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace quillbrae::testing {

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class TemporaryDirectory {
public:
    TemporaryDirectory();
    ~TemporaryDirectory();
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// Writes the bytes to a new file (replacing one of the same name).
void writeFile(const std::filesystem::path& path, std::string_view bytes);

// The whole content of a file.
std::string readFile(const std::filesystem::path& path);

// A tree of files: relative path -> content.
using FileTree = std::map<std::string, std::string>;

// Writes every file of the tree below the root, creating the folders on the way.
void writeFiles(const std::filesystem::path& root, const FileTree& files);

// Every regular file below the root (hidden ones included, symbolic links not followed), with its content.
FileTree filesBelow(const std::filesystem::path& root);

} // namespace quillbrae::testing
