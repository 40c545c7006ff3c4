#pragma once

namespace quillbrae {

class Helper;

// Asks for several files: the same name as the one in Foundation, so one of them wins at link time.
class FileChoosing {
public:
    virtual ~FileChoosing() = default;
    virtual void chooseFiles() = 0;
};

} // namespace quillbrae
