#pragma once

namespace quillbrae {

// Asks for one file.
class FileChoosing {
public:
    virtual ~FileChoosing() = default;
    virtual void chooseFile() = 0;
};

namespace {
struct Helper { };
} // namespace

} // namespace quillbrae
