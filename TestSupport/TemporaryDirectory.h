#pragma once

#include <filesystem>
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

} // namespace quillbrae::testing
