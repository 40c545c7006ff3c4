#pragma once

#include <memory>

// Leptonica's image type, declared here so that callers need not include leptonica's headers.
struct Pix;

namespace quillbrae {

// Frees the image through the document libraries' module, which holds leptonica.
struct PixDeleter {
    void operator()(Pix* pix) const noexcept;
};

// Sole ownership of one leptonica image.
using PixPointer = std::unique_ptr<Pix, PixDeleter>;

} // namespace quillbrae
