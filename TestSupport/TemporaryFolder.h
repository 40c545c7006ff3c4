#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <stdlib.h>
#include <string>

namespace quillbrae {

// A fresh folder under the system's temporary folder, removed with everything in it at the end
// of the test; with small helpers to lay out and inspect a tree of files.
class TemporaryFolder {
public:
    TemporaryFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "quillbrae-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot create a temporary folder");
        path_ = pattern;
    }

    // A folder holding the given files (relative path -> content).
    explicit TemporaryFolder(const std::map<std::string, std::string>& files)
        : TemporaryFolder()
    {
        for (const auto& [relativePath, content] : files)
            write(relativePath, content);
    }

    ~TemporaryFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }

    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& path() const noexcept { return path_; }

    // Writes a file below the folder, creating its parent folders.
    void write(const std::string& relativePath, const std::string& content) const
    {
        const std::filesystem::path file = path_ / relativePath;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << content;
    }

    std::string read(const std::string& relativePath) const
    {
        std::ifstream file(path_ / relativePath, std::ios::binary);
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }

    // Every regular file below the folder (hidden ones included) by relative path, with its content.
    std::map<std::string, std::string> files() const
    {
        std::map<std::string, std::string> found;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(path_)) {
            if (entry.is_regular_file() && !entry.is_symlink()) {
                const std::string relative = entry.path().lexically_relative(path_).string();
                found.emplace(relative, read(relative));
            }
        }
        return found;
    }

private:
    std::filesystem::path path_;
};

} // namespace quillbrae
