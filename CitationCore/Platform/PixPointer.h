#pragma once

#include <memory>

// Leptonica's image type, declared here so that callers need not include leptonica's headers.
struct Pix;

namespace quillbrae {

struct PixDeleter {
    void operator()(Pix* pix) const noexcept;
};

// Sole ownership of one leptonica image.
using PixPointer = std::unique_ptr<Pix, PixDeleter>;

// Leptonica reports its errors on standard error unless told otherwise; every user of leptonica
// calls this once before its first leptonica call. Safe to call from any thread, any number of times.
void silenceLeptonica();

} // namespace quillbrae
