#include "Platform/PixPointer.h"

#include <leptonica/allheaders.h>

#include <mutex>

namespace quillbrae {

void PixDeleter::operator()(Pix* pix) const noexcept
{
    pixDestroy(&pix);
}

void silenceLeptonica()
{
    static std::once_flag once;
    std::call_once(once, [] { setMsgSeverity(L_SEVERITY_NONE); });
}

} // namespace quillbrae
