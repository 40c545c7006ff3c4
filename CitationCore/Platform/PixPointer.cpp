/*
 * Frees images through the same loaded module that holds leptonica.
 */
#include "Platform/PixPointer.h"

#include "Platform/DocumentLibraries.h"

namespace quillbrae {

void PixDeleter::operator()(Pix* pix) const noexcept
{
    DocumentLibraries::loaded().destroyImage(pix);
}

} // namespace quillbrae
