// The bytes on the service connection, read frame by frame as both ends read them.
#include "FuzzInput.h"
#include "Service/LocalAnalysisFrameError.h"
#include "Service/LocalAnalysisFrameReader.h"

#include <stdexcept>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// A memory file holding the input, read from its start.
class InputDescriptor {
public:
    // Creates an anonymous in-memory file, closed on exec, to stand where the connection's
    // descriptor would be.
    explicit InputDescriptor(std::string_view input) : descriptor_(memfd_create("fuzz-frames", MFD_CLOEXEC))
    {
        if (descriptor_ < 0)
            throw std::runtime_error("memfd_create failed");
        // Empty input skips the write; a partial write throws instead of handing the reader a
        // cut-off stream.
        if (!input.empty() && write(descriptor_, input.data(), input.size()) != static_cast<ssize_t>(input.size()))
            throw std::runtime_error("cannot write the fuzz input");
        // Writing leaves the offset at the end; without the rewind the reader would hit
        // end-of-file at once.
        if (lseek(descriptor_, 0, SEEK_SET) != 0)
            throw std::runtime_error("cannot rewind the fuzz input");
    }
    ~InputDescriptor() { close(descriptor_); }
    // Not copyable, so exactly one object closes the descriptor.
    InputDescriptor(const InputDescriptor&) = delete;
    InputDescriptor& operator=(const InputDescriptor&) = delete;

    int get() const { return descriptor_; }

private:
    int descriptor_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace quillbrae;
    const InputDescriptor input(fuzz::inputText(data, size));
    LocalAnalysisFrameReader reader(input.get());
    try {
        // Reads frames until read returns false; a LocalAnalysisFrameError ends the run as an
        // expected outcome.
        while (reader.read()) { }
    } catch (const LocalAnalysisFrameError&) {
    }
    return 0;
}
